#pragma once

#include <memory>

#include "services/analytics/EventSink.h"
#include "services/http/HttpSession.h"

namespace tovira::services {

/// Delivers queued events to tovira-server (`POST /v1/events`, as the signed-in player), in
/// posts of at most `MaxPost` events. A batch is acknowledged only when the server answered
/// every post with 2xx and counted all of its events. A 400 naming an event (`events[3]: …`)
/// refuses that event for good; a 400 naming none, or a 413, refuses the post whole (smaller
/// ones may pass). Before the sign-in has given a token nothing is sent (`NotReady`); anything
/// else (no answer, 5xx, 429, 401, an answer that is not the server's) is worth a retry, and
/// the queue keeps the batch and sends it again later. The server drops uuids it already has,
/// so a batch sent again is stored once.
class HttpEventSink final : public EventSink {
public:
    static constexpr size_t MaxPost = 500;

    explicit HttpEventSink(std::shared_ptr<HttpSession> session);

    void Deliver(std::vector<AnalyticsEvent> batch, Completion<Result> done) override;

private:
    std::shared_ptr<HttpSession> session_;
};

}  // namespace tovira::services
