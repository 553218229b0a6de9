/*
 * Gives out play tickets, accepts one record for each and serves the best record back, with the
 * document store as its memory. Verify looks a ticket up, compares the claim with the single best
 * document and writes the answer into the ticket. DownloadReplay relies on that best document for
 * the id and the digest of the record. Results go out through CompleteOnMainThread.
 */
#include "services/plays/LocalPlays.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "engine/storage/AtomicFile.h"
#include "engine/storage/RegularFile.h"
#include "services/analytics/Uuid.h"

namespace tovira::services {
namespace {

// Tells two records apart (not a protection: the device is trusted).
std::string Digest(const std::string& bytes) {
    // The 64-bit FNV-1a hash: each byte is mixed in by XOR and then multiplied, and the unsigned
    // product wraps by definition. After a change here, digests already stored would no longer
    // match their records.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    // The length is added, so records of different sizes never share a digest; one of three bytes
    // ends in "-3".
    return std::string(hex) + "-" + std::to_string(bytes.size());
}

// A field that is absent or of another type counts as `otherwise`, so a ticket without expiresAt
// reads as 0, long expired.
std::int64_t Number(const store::Document& d, const char* name, std::int64_t otherwise = 0) {
    auto found = d.fields.find(name);
    if (found == d.fields.end()) return otherwise;
    const auto* value = std::get_if<std::int64_t>(&found->second);
    return value ? *value : otherwise;
}

std::string Text(const store::Document& d, const char* name) {
    auto found = d.fields.find(name);
    if (found == d.fields.end()) return "";
    const auto* value = std::get_if<std::string>(&found->second);
    return value ? *value : "";
}

Plays::UploadResult Refusal(std::string reason, std::string error) {
    Plays::UploadResult r;
    r.refused = true;
    r.reason = std::move(reason);
    r.error = std::move(error);
    return r;
}

// Leaves refused unset, which makes PlayUploadSink ask for a retry, where a Refusal makes it give
// the upload up.
Plays::UploadResult Failure(std::string error) {
    Plays::UploadResult r;
    r.error = std::move(error);
    return r;
}

}  // namespace

LocalPlays::LocalPlays(std::shared_ptr<store::DocumentStore> store,
                       std::optional<std::filesystem::path> folder, Clock now)
    : store_(std::move(store)), folder_(std::move(folder)), now_(std::move(now)) {
    // An empty std::function cannot be called, so the system clock in Unix seconds takes its
    // place.
    if (!now_)
        now_ = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
}

void LocalPlays::RequestTickets(int count, Completion<TicketsResult> done) {
    TicketsResult result;
    if (count < 1 || count > MaxTicketsPerRequest) {
        result.error = "asked for " + std::to_string(count) + " tickets (1 to 32 are given at once)";
        CompleteOnMainThread(std::move(done), std::move(result));
        return;
    }
    std::random_device source;
    std::uniform_int_distribution<std::int32_t> seeds(1, 2147483647);
    // Seven days are 604800 seconds, and the tickets of one request expire together.
    const std::int64_t expiresAt = now_() + TicketDays * 24 * 3600;
    for (int i = 0; i < count; ++i) {
        Ticket ticket{"local-" + NewUuid(), seeds(source), expiresAt};
        // Stored before it is handed out, as Verify refuses a playId it cannot find in the store.
        const store::Outcome kept =
            store_->Replace(TicketCollection,
                            {ticket.playId, {{"seed", std::int64_t{ticket.seed}}, {"expiresAt", expiresAt}}});
        if (!kept.ok) {
            result.error = "a ticket could not be kept: " + kept.error;
            break;
        }
        result.tickets.push_back(std::move(ticket));
    }
    // Part of a request is a success too: if the third of five tickets cannot be stored, two are
    // given, with error set as well.
    result.succeeded = !result.tickets.empty();
    CompleteOnMainThread(std::move(done), std::move(result));
}

// Checks the upload itself, then its ticket, then the best play, and marks the ticket last. A
// fault in the upload or its ticket is a Refusal; a store or file that cannot be read or written
// is a Failure.
Plays::UploadResult LocalPlays::Verify(const Upload& play) {
    if (auto bad = CheckId(play.playId); !bad.empty())
        return Refusal("ticket-unknown", "No such ticket: " + bad);
    if (play.record.empty() || play.record.size() > MaxRecordBytes)
        return Refusal("too-large", "A record of " + engine::ShowSize(play.record.size()) +
                                        " cannot be kept (1 byte to 256 KB are)");
    if (play.claimedScore < 0 || play.claimedBoss < 0)
        return Refusal("unparsable", "A play cannot score below 0");
    std::optional<store::Document> ticket;
    if (auto read = store_->Get(TicketCollection, play.playId, ticket); !read.ok)
        return Failure("The tickets could not be read: " + read.error);
    if (!ticket) return Refusal("ticket-unknown", "No ticket " + play.playId + " was given on this device");
    const std::string digest = Digest(play.record);
    // A stored digest is the mark of a used ticket. The same record gets the answer kept with it,
    // without touching the best play again.
    if (const std::string used = Text(*ticket, "digest"); !used.empty()) {
        if (used != digest)
            return Refusal("ticket-used", "Ticket " + play.playId + " was used by another play");
        UploadResult again;
        again.succeeded = true;
        // Score and boss were stored from ints, so the casts lose nothing.
        again.score = static_cast<int>(Number(*ticket, "score"));
        again.boss = static_cast<int>(Number(*ticket, "boss"));
        again.best = Number(*ticket, "best") != 0;
        again.replayId = Text(*ticket, "replayId");
        return again;
    }
    // Comes after the check for a used ticket, so a repeated upload still gets its answer once the
    // ticket has run out. The second expiresAt itself is already too late.
    if (Number(*ticket, "expiresAt") <= now_())
        return Refusal("ticket-expired", "Ticket " + play.playId + " has expired");

    std::optional<store::Document> best;
    if (auto read = store_->Get(BestCollection, "best", best); !read.ok)
        return Failure("The best play could not be read: " + read.error);
    UploadResult answer;
    answer.succeeded = true;
    answer.score = play.claimedScore;
    answer.boss = play.claimedBoss;
    // Only a higher score replaces the best: against a best of 500, a claim of 500 does not and
    // 501 does. A score of 0 is no best even when none is kept yet.
    answer.best = play.claimedScore > 0 && (!best || play.claimedScore > Number(*best, "score"));
    if (answer.best) {
        std::string error;
        // The record goes first, so that the best document changes only once the record it names
        // has been written.
        if (!KeepBest(play.record, error)) return Failure(error);
        const store::Outcome kept = store_->Replace(BestCollection, {"best",
                                                                     {{"replayId", play.playId},
                                                                      {"score", std::int64_t{answer.score}},
                                                                      {"boss", std::int64_t{answer.boss}},
                                                                      {"digest", digest}}});
        if (!kept.ok) return Failure("The best play could not be kept: " + kept.error);
        answer.replayId = play.playId;
    } else if (best) {
        // An upload that is no best answers with the replay id of the best that stands.
        answer.replayId = Text(*best, "replayId");
    }
    // Until the digest is stored the ticket counts as unused, so an upload that failed on the way
    // can be sent again with it.
    ticket->fields["digest"] = digest;
    ticket->fields["score"] = std::int64_t{answer.score};
    ticket->fields["boss"] = std::int64_t{answer.boss};
    // Kept as a number, because Number reads nothing but std::int64_t.
    ticket->fields["best"] = std::int64_t{answer.best ? 1 : 0};
    ticket->fields["replayId"] = answer.replayId;
    if (auto kept = store_->Replace(TicketCollection, *ticket); !kept.ok)
        return Failure("The ticket could not be marked used: " + kept.error);
    return answer;
}

bool LocalPlays::KeepBest(const std::string& record, std::string& error) {
    // Without a folder the record lasts only as long as this object.
    if (!folder_) {
        bestInMemory_ = record;
        return true;
    }
    const std::filesystem::path path = *folder_ / BestFileName;
    if (!engine::AtomicFile::WriteWhole(path, record, error)) return false;
    ::chmod(path.c_str(), 0600);
    return true;
}

void LocalPlays::UploadPlay(Upload play, Completion<UploadResult> done) {
    CompleteOnMainThread(std::move(done), Verify(play));
}

// Only the current best can be had: once play B beats play A, the id of A is not found. notFound
// marks an id that is not kept, while trouble with the store or the file sets only the error.
void LocalPlays::DownloadReplay(const std::string& replayId, Completion<RecordResult> done) {
    RecordResult result;
    std::optional<store::Document> best;
    if (auto bad = CheckId(replayId); !bad.empty()) {
        result.notFound = true;
        result.error = "No such replay: " + bad;
    } else if (auto read = store_->Get(BestCollection, "best", best); !read.ok) {
        result.error = "The best play could not be read: " + read.error;
    } else if (!best || Text(*best, "replayId") != replayId) {
        result.notFound = true;
        result.error = "No replay " + replayId + " is kept on this device";
    } else if (!folder_) {
        result.succeeded = true;
        result.record = bestInMemory_;
    } else {
        const std::filesystem::path path = *folder_ / BestFileName;
        engine::FileRead file =
            engine::ReadRegularFile(path, engine::FileLimits{MaxRecordBytes, false, *folder_});
        if (!file.text) {
            result.error = "The best play's record " + path.string() + " " +
                           (file.Missing() ? std::string("is missing") : file.error);
        } else if (Digest(*file.text) != Text(*best, "digest")) {
            // The bytes do not match the digest stored with the best play, so they are withheld
            // rather than given out as its replay.
            result.error =
                "The best play's record " + path.string() + " is not the one kept (it was changed)";
        } else {
            result.succeeded = true;
            result.record = std::move(*file.text);
        }
    }
    CompleteOnMainThread(std::move(done), std::move(result));
}

}  // namespace tovira::services
