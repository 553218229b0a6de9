/*
 * Turns ticket requests, play uploads and replay downloads into HTTP calls through the shared
 * session, and checks each answer before any of it becomes a result. Ids pass `CheckId` before
 * they go into a request path, whether they came from the caller or from the server. Answers
 * arrive on the session's worker thread, and each outcome is handed on through
 * `CompleteOnMainThread`. The callbacks capture no `this`, so they don't depend on the `HttpPlays`
 * object still existing.
 */
#include "services/http/HttpPlays.h"

#include <mutex>

namespace tovira::services {
namespace {

// The ticket in a 201 answer, or nothing when the answer is not one.
std::optional<Plays::Ticket> TicketIn(const nlohmann::json& body) {
    if (!body.is_object()) return std::nullopt;
    Plays::Ticket ticket;
    ticket.playId = HttpSession::Text(body, "playId");
    const auto seed = body.find("seed");
    const auto expires = body.find("expiresAt");
    // The id is checked here because `UploadPlay` later puts it in a path. `is_number_integer`
    // turns away fractions and numbers sent as text.
    if (!Plays::CheckId(ticket.playId).empty() || seed == body.end() || !seed->is_number_integer() ||
        expires == body.end() || !expires->is_number_integer())
        return std::nullopt;
    const std::int64_t value = seed->get<std::int64_t>();
    // Compared as 64 bits before the narrowing below: 2147483648 is rejected here instead of
    // becoming a negative seed. An unsigned number too large for `int64_t` turns negative in
    // `get`, so the lower bound catches it.
    if (value < 1 || value > 2147483647) return std::nullopt;
    ticket.seed = static_cast<std::int32_t>(value);
    ticket.expiresAt = expires->get<std::int64_t>();
    if (ticket.expiresAt <= 0) return std::nullopt;
    return ticket;
}

// A whole number from 0 to 2147483647, the range of `int`. A missing field, another type and a
// value out of range all give nothing, so the caller needs just one test.
std::optional<int> Count(const nlohmann::json& body, const char* name) {
    const auto found = body.find(name);
    if (found == body.end() || !found->is_number_integer()) return std::nullopt;
    const std::int64_t value = found->get<std::int64_t>();
    if (value < 0 || value > 2147483647) return std::nullopt;
    return static_cast<int>(value);
}

// Three outcomes are possible: `succeeded`, `refused` (final), or neither, which leaves the play
// worth another try. A 200 whose content does not hold up falls in the last group.
Plays::UploadResult Judge(const HttpSession::Answer& answer) {
    Plays::UploadResult result;
    if (answer.status == 200 && answer.error.empty() && answer.body.is_object()) {
        const nlohmann::json& body = answer.body;
        const auto score = Count(body, "score"), boss = Count(body, "boss");
        const auto best = body.find("best");
        const auto replay = body.find("replayId");
        // A missing `replayId` is fine, but one that is present must be a valid id. A null or
        // malformed one makes the whole answer unsound, even with good scores.
        const bool replayOk =
            replay == body.end() || (replay->is_string() && Plays::CheckId(*replay).empty());
        if (score && boss && best != body.end() && best->is_boolean() && replayOk) {
            result.succeeded = true;
            result.score = *score;
            result.boss = *boss;
            result.best = best->get<bool>();
            if (replay != body.end()) result.replayId = replay->get<std::string>();
            return result;
        }
        result.error = "The server's answer to the upload of a play was not a verification";
        return result;
    }
    // `answer.error` can be empty here: `CallBytes` accepts any 2xx, so a 202, or a 200 that is
    // not a JSON object, gets its sentence from the status.
    result.error = answer.error.empty()
                       ? "The server answered the upload of a play with " + std::to_string(answer.status)
                       : answer.error;
    const std::string reason = HttpSession::Text(answer.body, "reason");
    // A 422 without a reason is not taken as a refusal and stays open to a retry. A 413 needs no
    // reason from the server, since one is supplied here.
    if (answer.status == 422 && !reason.empty()) {
        result.refused = true;
        result.reason = reason;
    } else if (answer.status == 413) {
        result.refused = true;
        result.reason = "too-large";
    }
    return result;
}

// One post a ticket, one after the other on the client's worker: the first refusal (the
// server's cap of unused tickets, an outage) ends the request with what came before it.
struct Asking {
    int left = 0;
    Plays::TicketsResult result;
    Completion<Plays::TicketsResult> done;
};

// Each answer's callback sends the next post, so there is one request in flight per `Asking` and
// its fields need no lock. With 3 asked for and the second refused, the result holds 1 ticket, an
// error and `succeeded` set to true.
void AskOne(const std::shared_ptr<HttpSession>& session, const std::shared_ptr<Asking>& asking) {
    session->Call("POST", "/v1/plays", "{}", true, [session, asking](HttpSession::Answer answer) {
        std::optional<Plays::Ticket> ticket;
        if (answer.status == 201 && answer.error.empty()) ticket = TicketIn(answer.body);
        if (ticket) {
            asking->result.tickets.push_back(*ticket);
            if (--asking->left > 0) {
                AskOne(session, asking);
                return;
            }
        } else {
            asking->result.error =
                answer.error.empty() ? "The server's answer to /v1/plays was not a ticket" : answer.error;
        }
        // One ticket is enough for success, so callers must look at how many came and not just at
        // the flag.
        asking->result.succeeded = !asking->result.tickets.empty();
        CompleteOnMainThread(std::move(asking->done), std::move(asking->result));
    });
}

}  // namespace

HttpPlays::HttpPlays(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

void HttpPlays::RequestTickets(int count, Completion<TicketsResult> done) {
    // `AskOne` posts before it looks at `left`, so a count of 0 let through would still fetch one
    // ticket.
    if (count < 1 || count > MaxTicketsPerRequest) {
        TicketsResult result;
        result.error = "asked for " + std::to_string(count) + " tickets (1 to 32 are asked for at once)";
        CompleteOnMainThread(std::move(done), std::move(result));
        return;
    }
    auto asking = std::make_shared<Asking>();
    asking->left = count;
    asking->done = std::move(done);
    AskOne(session_, asking);
}

void HttpPlays::UploadPlay(Upload play, Completion<UploadResult> done) {
    // `CheckId` returns what is wrong, or an empty text for a good id. A bad id is refused for
    // good without a request, as sending it again would not change it.
    if (auto bad = CheckId(play.playId); !bad.empty()) {
        UploadResult result;
        result.refused = true;
        result.reason = "ticket-unknown";
        result.error = "A play's ticket is " + bad;
        CompleteOnMainThread(std::move(done), std::move(result));
        return;
    }
    session_->CallBytes("PUT", "/v1/plays/" + play.playId, std::move(play.record), true,
                        [done = std::move(done)](HttpSession::Answer answer) mutable {
                            CompleteOnMainThread(std::move(done), Judge(answer));
                        });
}

void HttpPlays::DownloadReplay(const std::string& replayId, Completion<RecordResult> done) {
    if (auto bad = CheckId(replayId); !bad.empty()) {
        RecordResult result;
        result.notFound = true;
        result.error = "A replay's id is " + bad;
        CompleteOnMainThread(std::move(done), std::move(result));
        return;
    }
    session_->CallBytes("GET", "/v1/replays/" + replayId, "", true,
                        [done = std::move(done)](HttpSession::Answer answer) mutable {
                            RecordResult result;
                            if (answer.status == 200 && answer.error.empty()) {
                                // A 200 alone does not make a record: an empty answer or one above
                                // `MaxRecordBytes` fails, with `notFound` left false.
                                if (answer.bytes.empty() || answer.bytes.size() > MaxRecordBytes) {
                                    result.error = "The server's replay was " +
                                                   std::to_string(answer.bytes.size()) +
                                                   " bytes long, not a record";
                                } else {
                                    result.succeeded = true;
                                    result.record = std::move(answer.bytes);
                                }
                            } else {
                                // Just a 404 says that the replay does not exist. Other failures
                                // leave `notFound` false, so the caller can tell them apart.
                                result.notFound = answer.status == 404;
                                result.error = answer.error.empty()
                                                   ? "The server answered the replay's download with " +
                                                         std::to_string(answer.status)
                                                   : answer.error;
                            }
                            CompleteOnMainThread(std::move(done), std::move(result));
                        });
}

}  // namespace tovira::services
