#include "services/http/HttpEventSink.h"

#include <algorithm>
#include <mutex>

namespace tovira::services {
namespace {

// The posts of one batch: they finish on the worker thread one after the other; the last one
// hands the outcome to the main thread.
struct Posts {
    std::mutex mutex;
    size_t pending = 0;
    std::string error;  // the first failure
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

// Why an answer is not an acknowledgement of `count` events, or "".
std::string Refusal(const HttpSession::Answer& answer, size_t count) {
    if (answer.status < 200 || answer.status >= 300 || !answer.error.empty())
        return answer.error.empty() ? "The server answered /v1/events with " + std::to_string(answer.status)
                                    : answer.error;
    const nlohmann::json& body = answer.body;
    if (!body.is_object() || !body.contains("received") || !body["received"].is_number_unsigned() ||
        body["received"].get<size_t>() != count)
        return "The server's answer to /v1/events did not count the events sent";
    return "";
}

}  // namespace

HttpEventSink::HttpEventSink(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

void HttpEventSink::Deliver(std::vector<AnalyticsEvent> batch, Completion<Result> done) {
    if (batch.empty()) {
        CompleteOnMainThread(std::move(done), Result{true, ""});
        return;
    }
    if (session_->Token().empty()) {
        CompleteOnMainThread(std::move(done), Result{false, "not signed in on the server yet"});
        return;
    }
    auto posts = std::make_shared<Posts>();
    posts->done = std::move(done);
    posts->pending = (batch.size() + MaxPost - 1) / MaxPost;
    for (size_t from = 0; from < batch.size(); from += MaxPost) {
        const size_t to = std::min(batch.size(), from + MaxPost);
        session_->Call(
            "POST", "/v1/events", Body(batch, from, to).dump(), true,
            [posts, count = to - from](HttpSession::Answer answer) {
                const std::string refusal = Refusal(answer, count);
                std::lock_guard lock(posts->mutex);
                if (posts->error.empty()) posts->error = refusal;
                if (--posts->pending > 0) return;
                CompleteOnMainThread(std::move(posts->done), Result{posts->error.empty(), posts->error});
            });
    }
}

}  // namespace tovira::services
