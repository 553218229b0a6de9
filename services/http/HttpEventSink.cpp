#include "services/http/HttpEventSink.h"

#include <algorithm>
#include <charconv>
#include <mutex>

namespace tovira::services {
namespace {

using Failure = EventSink::Failure;

// The posts of one batch: they finish on the worker thread one after the other; the last one
// hands the outcome to the main thread.
struct Posts {
    std::mutex mutex;
    size_t pending = 0;
    EventSink::Result result = EventSink::Result::Stored();
    Completion<EventSink::Result> done;
};

nlohmann::json Body(const std::vector<AnalyticsEvent>& batch, size_t from, size_t to) {
    nlohmann::json events = nlohmann::json::array();
    for (size_t i = from; i < to; ++i) {
        const AnalyticsEvent& e = batch[i];
        // The run's session stays on this device; the server keeps who sent it instead.
        events.push_back(
            {{"uuid", e.uuid}, {"kind", e.kind}, {"name", e.name}, {"params", e.params}, {"time", e.time}});
    }
    return {{"events", std::move(events)}};
}

// The index in "events[3]: …", the server's way of naming the event it refuses a post for.
std::optional<size_t> NamedEvent(const std::string& reason) {
    constexpr std::string_view prefix = "events[";
    if (!reason.starts_with(prefix)) return std::nullopt;
    const char* first = reason.data() + prefix.size();
    const char* last = reason.data() + reason.size();
    size_t index = 0;
    auto [end, error] = std::from_chars(first, last, index);
    if (error != std::errc() || end == first || end + 1 >= last || end[0] != ']' || end[1] != ':')
        return std::nullopt;
    return index;
}

struct Outcome {
    Failure failure = Failure::Retry;
    bool succeeded = false;
    std::string error;
    std::optional<size_t> refusedIndex;  // within the post
};

// What an answer to a post of `count` events means. Only the server's own refusal of the
// content (400 with its reason, or 413 for a post larger than it takes) is for good; anything
// else, a 401 and a 4xx it does not give for events included, may pass later.
Outcome Judge(const HttpSession::Answer& answer, size_t count) {
    Outcome out;
    if (answer.status >= 200 && answer.status < 300 && answer.error.empty()) {
        const nlohmann::json& body = answer.body;
        if (body.is_object() && body.contains("received") && body["received"].is_number_unsigned() &&
            body["received"].get<size_t>() == count) {
            out.succeeded = true;
            return out;
        }
        out.error = "The server's answer to /v1/events did not count the events sent";
        return out;
    }
    out.error = answer.error.empty() ? "The server answered /v1/events with " + std::to_string(answer.status)
                                     : answer.error;
    const std::string reason = HttpSession::Text(answer.body, "error");
    if (answer.status == 413) {
        out.failure = Failure::Whole;
        out.error = "the server refused the post as larger than it takes (413)";
    } else if (answer.status == 400 && !reason.empty()) {
        out.error = "the server refused it (400): " + reason;
        out.refusedIndex = NamedEvent(reason);
        if (out.refusedIndex && *out.refusedIndex >= count) out.refusedIndex.reset();
        out.failure = out.refusedIndex ? Failure::Refused : Failure::Whole;
    }
    return out;
}

// Retry outranks Whole, which outranks Refused: the batch waits when any part must wait.
int Rank(Failure f) {
    return f == Failure::Retry ? 3 : f == Failure::Whole ? 2 : f == Failure::Refused ? 1 : 0;
}

}  // namespace

HttpEventSink::HttpEventSink(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

void HttpEventSink::Deliver(std::vector<AnalyticsEvent> batch, Completion<Result> done) {
    if (batch.empty()) {
        CompleteOnMainThread(std::move(done), Result::Stored());
        return;
    }
    if (session_->Token().empty()) {
        CompleteOnMainThread(std::move(done),
                             Result::Failed("not signed in on the server yet", Failure::NotReady));
        return;
    }
    auto posts = std::make_shared<Posts>();
    posts->done = std::move(done);
    posts->pending = (batch.size() + MaxPost - 1) / MaxPost;
    for (size_t from = 0; from < batch.size(); from += MaxPost) {
        const size_t to = std::min(batch.size(), from + MaxPost);
        std::vector<std::string> uuids;
        for (size_t i = from; i < to; ++i) uuids.push_back(batch[i].uuid);
        session_->Call("POST", "/v1/events", Body(batch, from, to).dump(), true,
                       [posts, uuids = std::move(uuids)](HttpSession::Answer answer) {
                           const Outcome out = Judge(answer, uuids.size());
                           std::lock_guard lock(posts->mutex);
                           Result& result = posts->result;
                           if (!out.succeeded) {
                               if (out.refusedIndex)
                                   result.refused.push_back({uuids[*out.refusedIndex], out.error});
                               if (result.succeeded || Rank(out.failure) > Rank(result.failure)) {
                                   result.failure = out.failure;
                                   result.error = out.error;
                               }
                               result.succeeded = false;
                           }
                           if (--posts->pending > 0) return;
                           CompleteOnMainThread(std::move(posts->done), std::move(result));
                       });
    }
}

}  // namespace tovira::services
