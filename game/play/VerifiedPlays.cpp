/*
 * Carries a play from its ticket to its upload, in static state shared by the whole process.
 * `Pump` fills the ticket box, `TakeTicket` moves one ticket into `current_` and notes the score
 * to beat, and `PlayEnded` uses that ticket up and queues the record if it qualifies. The
 * delivery's answer returns through `OnVerified` to the box and the ranking. `Start` has to come
 * first, and `generation_` tells callbacks of the present run from late ones.
 */
#include "game/play/VerifiedPlays.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/app/Log.h"
#include "game/online/RankingManager.h"
#include "services/plays/PlayUploadSink.h"
#include "services/signin/SignIn.h"

namespace tovira {
namespace {

// Serves the back-off in `Pump`; a steady clock is not moved when the system time is set. Tickets
// are counted and taken by `Now` instead, in Unix seconds.
double Wall() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::int64_t VerifiedPlays::Now() {
    if (clock_) return clock_();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void VerifiedPlays::Start(std::unique_ptr<services::TicketBox> box,
                          std::unique_ptr<services::EventQueue> queue, Clock clock) {
    Reset();
    box_ = std::move(box);
    clock_ = std::move(clock);
    // Read after `Reset` has raised it, so this run's answers match while those of an earlier run
    // carry a lower number and are dropped.
    const std::uint64_t generation = generation_;
    auto sink = std::make_shared<services::PlayUploadSink>(
        []() -> services::Plays& { return services::Plays::Instance(); },
        [generation](const std::string& playId, const services::Plays::UploadResult& answer) {
            if (generation == generation_) OnVerified(playId, answer);
        });
    delivery_ = std::make_shared<services::EventDelivery>(std::move(queue), std::move(sink));
    // What an earlier run left queued goes first.
    delivery_->Schedule();
}

void VerifiedPlays::Stop(double maxSeconds) {
    if (delivery_ && !delivery_->Drain(maxSeconds))
        engine::Log::Warning(
            delivery_->KeepsWhatIsLeft()
                ? "Plays: " + std::to_string(delivery_->Queued()) +
                      " play(s) stay queued for upload in the next run"
                : "Plays: " + std::to_string(delivery_->Queued()) +
                      " play(s) could not be uploaded and are lost, as the queue could not be "
                      "written in this run");
    Reset();
}

void VerifiedPlays::Reset() {
    // The one value not put back to its start: going back to 0 would let an old callback match
    // again.
    ++generation_;
    delivery_.reset();
    box_.reset();
    clock_ = {};
    current_.reset();
    bestAtStart_ = 0;
    asking_ = false;
    askFailures_ = 0;
    askAgainAt_ = 0.0;
}

int VerifiedPlays::TicketsKept() { return box_ ? box_->Count(Now()) : 0; }

void VerifiedPlays::Pump() {
    if (!box_ || asking_ || Wall() < askAgainAt_) return;
    // With 1 ticket kept and `Ahead` at 3, the request below is for 2.
    const int kept = box_->Count(Now());
    if (kept >= Ahead) return;
    // Tickets are the signed-in player's: none before the sign-in.
    if (services::SignIn::Instance().CurrentUserId().empty()) return;
    // Set before the request goes out, so that further frames do not ask again while it is under
    // way.
    asking_ = true;
    const std::uint64_t generation = generation_;
    services::Plays::Instance().RequestTickets(
        Ahead - kept, [generation](services::Plays::TicketsResult got) {
            // Leaves `asking_` alone, as it now belongs to the newer run.
            if (generation != generation_) return;
            asking_ = false;
            // Tickets that came are kept even when the request as a whole did not succeed.
            if (!got.tickets.empty()) box_->Add(got.tickets);
            if (got.succeeded) {
                askFailures_ = 0;
                return;
            }
            ++askFailures_;
            // The wait doubles with each failure in a row: 2, 4, 8 seconds and so on to 256 after
            // the eighth, then 300 from the ninth. The warning below appears at the first of a
            // row.
            askAgainAt_ = Wall() + std::min(300.0, std::pow(2.0, askFailures_));
            if (askFailures_ == 1)
                engine::Log::Warning("Plays: no ticket could be had (" + got.error +
                                     "); plays go on as local ones until one comes");
        });
}

std::optional<std::int32_t> VerifiedPlays::TakeTicket(bool seedFixed) {
    // Cleared before the early return, so that a local play cannot end under the ticket of the
    // play before it.
    current_.reset();
    if (!box_ || seedFixed) return std::nullopt;
    current_ = box_->Take(Now());
    int best = box_->KnownBest();
    if (RankingManager::IsLoaded()) best = std::max(best, RankingManager::PlayerData().score);
    bestAtStart_ = best;
    Pump();
    if (!current_) return std::nullopt;
    return current_->seed;
}

bool VerifiedPlays::PlayEnded(const PlayRecord& record) {
    if (!current_ || !delivery_) return false;
    const services::Plays::Ticket ticket = *current_;
    // Used up before the checks, so a second call for the same play queues nothing, whatever the
    // outcome of the first.
    current_.reset();
    if (record.courseSeed != ticket.seed) {
        engine::Log::Warning("Plays: the play of ticket " + ticket.playId +
                             " was not played from its seed; it is not uploaded");
        return false;
    }
    // An equal score is not enough: with a best of 500, 500 stays here and 501 goes on. Checked
    // before the record is written out, which would be wasted work.
    if (record.score <= bestAtStart_) return false;
    const std::string text = record.Write();
    if (text.size() > services::Plays::MaxRecordBytes) {
        engine::Log::Warning("Plays: the record of play " + ticket.playId +
                             " is larger than a server takes (" + std::to_string(text.size()) +
                             " bytes); it is not uploaded");
        return false;
    }
    bestAtStart_ = record.score;
    return delivery_->Enqueue(
        services::PlayUploadSink::Queued({ticket.playId, text, record.score, record.bosses}));
}

void VerifiedPlays::OnVerified(const std::string& playId, const services::Plays::UploadResult& answer) {
    (void)playId;
    if (box_) box_->Verified(answer.score);
    RankingManager::TakeVerified(answer.score, answer.boss);
}

}  // namespace tovira
