/*
 * Holds the play tickets and best verified score of one issuer in memory, with a small JSON file
 * as their copy on disk. The constructor fills the box from the file once; from then on the
 * members are what counts, and Take, Add and Verified rewrite the whole file from them. New
 * tickets join at the back and Take serves from the front, so the order of the list is the order
 * of use. Without a folder there is no path, and both Read and Write return at once. Nothing here
 * locks, so callers must not use one box from several threads at the same time.
 */
#include "services/plays/TicketBox.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/RegularFile.h"

namespace tovira::services {
namespace {

// The ticket at `json`, or nothing with `error` saying what is wrong with it.
std::optional<Plays::Ticket> TicketOf(const nlohmann::json& json, std::string& error) {
    // The error texts are sentence tails that Read completes, as in: has a ticket (2) that has no
    // valid "playId".
    if (!json.is_object()) {
        error = "is not an object";
        return std::nullopt;
    }
    Plays::Ticket ticket;
    const auto id = json.find("playId"), seed = json.find("seed"), expires = json.find("expiresAt");
    if (id == json.end() || !id->is_string() || !Plays::CheckId(id->get<std::string>()).empty()) {
        error = "has no valid \"playId\"";
        return std::nullopt;
    }
    // The range is checked in 64 bits before the cast below narrows it: 2147483648 is refused here
    // instead of wrapping to a negative seed.
    if (seed == json.end() || !seed->is_number_integer() || seed->get<std::int64_t>() < 1 ||
        seed->get<std::int64_t>() > 2147483647) {
        error = "has no \"seed\" from 1 to 2147483647";
        return std::nullopt;
    }
    // A ticket already expired still passes, since no clock is consulted while reading; Take drops
    // it later.
    if (expires == json.end() || !expires->is_number_integer() || expires->get<std::int64_t>() <= 0) {
        error = "has no positive \"expiresAt\"";
        return std::nullopt;
    }
    ticket.playId = id->get<std::string>();
    ticket.seed = static_cast<std::int32_t>(seed->get<std::int64_t>());
    ticket.expiresAt = expires->get<std::int64_t>();
    return ticket;
}

}  // namespace

TicketBox::TicketBox(std::optional<std::filesystem::path> folder, std::string issuer)
    : issuer_(std::move(issuer)) {
    if (folder) path_ = *folder / FileName;
    // Read needs both the path and the issuer, so it comes last.
    Read();
}

void TicketBox::Read() {
    if (!path_) return;
    engine::FileRead read =
        engine::ReadRegularFile(*path_, engine::FileLimits{MaxFileBytes, true, path_->parent_path()});
    if (read.Missing()) return;
    std::string problem;
    // Everything is read into locals and reaches the members only at the end, so a file that fails
    // halfway leaves the box empty, not half filled.
    std::vector<Plays::Ticket> tickets;
    int best = 0;
    bool ours = true;
    if (!read.text) {
        problem = read.error;
    } else {
        // With exceptions off, text that is not JSON gives a discarded value, which fails the
        // is_object test below.
        const nlohmann::json json = nlohmann::json::parse(*read.text, nullptr, false);
        const auto list = json.is_object() ? json.find("tickets") : json.end();
        const auto issuer = json.is_object() ? json.find("issuer") : json.end();
        const auto known = json.is_object() ? json.find("best") : json.end();
        if (!json.is_object() || issuer == json.end() || !issuer->is_string() || list == json.end() ||
            !list->is_array()) {
            problem = "is not a file of play tickets";
        } else if (list->size() > static_cast<std::size_t>(MaxTickets)) {
            problem = "holds " + std::to_string(list->size()) + " tickets (at most 32 are kept)";
        } else if (known != json.end() && (!known->is_number_integer() || known->get<std::int64_t>() < 0 ||
                                           known->get<std::int64_t>() > 2147483647)) {
            problem = "has a \"best\" that is not a score";
        } else {
            // Another issuer's entries are still checked, so a damaged file is set aside whoever
            // it belongs to.
            ours = issuer->get<std::string>() == issuer_;
            if (known != json.end()) best = static_cast<int>(known->get<std::int64_t>());
            for (std::size_t i = 0; i < list->size() && problem.empty(); ++i) {
                std::string error;
                if (auto ticket = TicketOf((*list)[i], error))
                    tickets.push_back(std::move(*ticket));
                else
                    problem = "has a ticket (" + std::to_string(i + 1) + ") that " + error;
            }
        }
    }
    if (!problem.empty()) {
        const std::filesystem::path aside =
            path_->string() + ".damaged-" + std::to_string(std::time(nullptr));
        std::error_code ec;
        std::filesystem::rename(*path_, aside, ec);
        engine::Log::Error("Plays: the tickets file " + path_->string() + " " + problem +
                           (ec ? "; it cannot be moved aside (" + ec.message() + ") and is not used"
                               : "; it was moved aside as " + aside.string()) +
                           ", and new tickets are asked for");
        return;
    }
    // Tickets of another server (or of the device) are no good here; nor is its best.
    if (!ours) return;
    // Another issuer's file stays on disk until the next Write replaces it.
    tickets_ = std::move(tickets);
    knownBest_ = best;
}

void TicketBox::Write() {
    if (!path_) return;
    nlohmann::json list = nlohmann::json::array();
    for (const Plays::Ticket& t : tickets_)
        list.push_back({{"playId", t.playId}, {"seed", t.seed}, {"expiresAt", t.expiresAt}});
    const nlohmann::json json = {{"issuer", issuer_}, {"best", knownBest_}, {"tickets", std::move(list)}};
    std::string error;
    if (!engine::AtomicFile::WriteWhole(*path_, json.dump(1) + "\n", error)) {
        // Only the first of a run of failures is logged; a successful write clears the text, so a
        // later failure is logged again.
        if (writeError_.empty()) engine::Log::Error("Plays: the tickets could not be kept: " + error);
        writeError_ = error;
        return;
    }
    ::chmod(path_->c_str(), 0600);
    writeError_.clear();
}

// With now = 100 and tickets expiring at 100, 150 and 200, the first is dropped, the second
// returned and the third kept. The smaller box is written before the ticket is handed out, so a
// restart does not offer it again; if that write fails, the ticket is returned all the same.
std::optional<Plays::Ticket> TicketBox::Take(std::int64_t now) {
    const auto before = tickets_.size();
    std::erase_if(tickets_, [now](const Plays::Ticket& t) { return t.expiresAt <= now; });
    std::optional<Plays::Ticket> taken;
    if (!tickets_.empty()) {
        taken = tickets_.front();
        tickets_.erase(tickets_.begin());
    }
    if (taken || tickets_.size() != before) Write();
    return taken;
}

void TicketBox::Add(const std::vector<Plays::Ticket>& tickets) {
    for (const Plays::Ticket& t : tickets) {
        if (static_cast<int>(tickets_.size()) >= MaxTickets) break;
        // The comparison also sees tickets added earlier in this call, so an id repeated within
        // one answer is kept once. With 30 kept and five new ones, two are added and the rest
        // ignored.
        if (std::none_of(tickets_.begin(), tickets_.end(),
                         [&t](const Plays::Ticket& kept) { return kept.playId == t.playId; }))
            tickets_.push_back(t);
    }
    Write();
}

// Uses the same limit as Take, where a ticket expiring exactly at now no longer counts, but
// removes nothing.
int TicketBox::Count(std::int64_t now) const {
    return static_cast<int>(std::count_if(tickets_.begin(), tickets_.end(),
                                          [now](const Plays::Ticket& t) { return t.expiresAt > now; }));
}

void TicketBox::Verified(int score) {
    // The best only rises, and an equal score costs no write.
    if (score <= knownBest_) return;
    knownBest_ = score;
    Write();
}

}  // namespace tovira::services
