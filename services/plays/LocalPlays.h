#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services/plays/Plays.h"
#include "services/store/DocumentStore.h"

namespace tovira::services {

/// The embedded default: the device is trusted, so an upload's claimed score is taken as it is.
/// Tickets (seeds from the system's random source, valid `TicketDays`) and their answers are
/// kept in the local cloud's store, so a ticket is used once across restarts and the same
/// record sent again is answered as before; the record of the best play is kept in
/// `BestFileName` in `folder` (in memory without one) and served back under its replay id.
class LocalPlays final : public Plays {
public:
    static constexpr const char* TicketCollection = "local-play-tickets";
    static constexpr const char* BestCollection = "local-best-play";
    static constexpr const char* BestFileName = "local-best-play.tovira";
    static constexpr std::int64_t TicketDays = 7;

    using Clock = std::function<std::int64_t()>;  // Unix seconds

    LocalPlays(std::shared_ptr<store::DocumentStore> store, std::optional<std::filesystem::path> folder,
               Clock now = {});

    void RequestTickets(int count, Completion<TicketsResult> done) override;
    void UploadPlay(Upload play, Completion<UploadResult> done) override;
    void DownloadReplay(const std::string& replayId, Completion<RecordResult> done) override;

private:
    UploadResult Verify(const Upload& play);
    bool KeepBest(const std::string& record, std::string& error);

    std::shared_ptr<store::DocumentStore> store_;
    std::optional<std::filesystem::path> folder_;
    Clock now_;
    std::string bestInMemory_;
};

}  // namespace tovira::services
