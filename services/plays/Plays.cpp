/*
 * Holds what the plays services share: the check for ids and the one instance the game reaches
 * through the Locator. When none was passed to Use, Instance gives one whose requests all end in
 * an error.
 */
#include "services/plays/Plays.h"

#include "services/core/Locator.h"
#include "services/core/NullService.h"

namespace tovira::services {
namespace {

/// Every request fails, refusing nothing: no ticket is given and no play is lost for good.
class NullPlays final : public Plays {
public:
    void RequestTickets(int, Completion<TicketsResult> done) override {
        notice_.Tell();
        TicketsResult result;
        result.error = kUnavailable;
        CompleteOnMainThread(std::move(done), std::move(result));
    }
    void UploadPlay(Upload, Completion<UploadResult> done) override {
        notice_.Tell();
        UploadResult result;
        // refused stays unset, so PlayUploadSink takes this for an outage and asks for a retry.
        result.error = kUnavailable;
        CompleteOnMainThread(std::move(done), std::move(result));
    }
    void DownloadReplay(const std::string&, Completion<RecordResult> done) override {
        notice_.Tell();
        RecordResult result;
        result.error = kUnavailable;
        CompleteOnMainThread(std::move(done), std::move(result));
    }

private:
    static constexpr const char* kUnavailable = "unavailable: no plays service was wired";
    NullServiceNotice notice_{"Plays"};
};

}  // namespace

// Gives "" for a usable id, else words that callers put into their error text. The length is
// judged first, then each character: "local-1" passes, while "a.b" and "a/b" do not.
std::string Plays::CheckId(const std::string& id) {
    if (id.empty() || id.size() > MaxIdLength)
        return "an id of " + std::to_string(id.size()) + " characters (1 to 64 are taken)";
    for (unsigned char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_'))
            return "an id holding a character other than letters, digits, '-' and '_'";
    return "";
}

Plays& Plays::Instance() {
    return Locator<Plays>::Get([] { return std::make_shared<NullPlays>(); });
}

void Plays::Use(std::shared_ptr<Plays> service) { Locator<Plays>::Use(std::move(service)); }

}  // namespace tovira::services
