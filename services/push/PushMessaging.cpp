#include "services/push/PushMessaging.h"

#include "services/core/Locator.h"
#include "services/core/NullService.h"

namespace tovira::services {
namespace {

/// Listeners are never called.
class NullPushMessaging final : public PushMessaging {
public:
    int AddTokenListener(TokenListener) override {
        notice_.Tell();
        // Ids stay distinct although the listener is dropped, so callers can store and remove them
        // as usual.
        return ++lastId_;
    }
    void RemoveTokenListener(int) override {}

private:
    NullServiceNotice notice_{"PushMessaging"};
    int lastId_ = 0;
};

}  // namespace

PushMessaging& PushMessaging::Instance() {
    return Locator<PushMessaging>::Get([] { return std::make_shared<NullPushMessaging>(); });
}

void PushMessaging::Use(std::shared_ptr<PushMessaging> service) {
    Locator<PushMessaging>::Use(std::move(service));
}

}  // namespace tovira::services
