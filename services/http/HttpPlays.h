#pragma once

#include <memory>

#include "services/http/HttpSession.h"
#include "services/plays/Plays.h"

namespace tovira::services {

/// Plays verified by tovira-server, as the signed-in player: `POST /v1/plays` for each ticket,
/// `PUT /v1/plays/{playId}` with the record's bytes, `GET /v1/replays/{replayId}`. Only the
/// server's own refusal of a play (422 with its reason, or 413 for a record larger than it
/// takes) is for good; no answer, a 5xx, a 429, a 401 and an answer that is not the server's
/// are worth a retry, which the server answers as the first time when the record is the same.
class HttpPlays final : public Plays {
public:
    explicit HttpPlays(std::shared_ptr<HttpSession> session);

    void RequestTickets(int count, Completion<TicketsResult> done) override;
    void UploadPlay(Upload play, Completion<UploadResult> done) override;
    void DownloadReplay(const std::string& replayId, Completion<RecordResult> done) override;

private:
    std::shared_ptr<HttpSession> session_;
};

}  // namespace tovira::services
