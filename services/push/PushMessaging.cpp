#include "services/push/PushMessaging.h"

#include "services/core/Locator.h"

namespace tovira::services {
namespace {

/// No push network on this device: listeners are kept and never called.
class NoPushMessaging final : public PushMessaging {
public:
    int AddTokenListener(TokenListener) override { return ++lastId_; }
    void RemoveTokenListener(int) override {}

private:
    int lastId_ = 0;
};

}  // namespace

PushMessaging& PushMessaging::Instance() {
    return Locator<PushMessaging>::Get([] { return std::make_shared<NoPushMessaging>(); });
}

void PushMessaging::Use(std::shared_ptr<PushMessaging> service) {
    Locator<PushMessaging>::Use(std::move(service));
}

}  // namespace tovira::services
