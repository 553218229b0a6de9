#include "services/push/PushMessaging.h"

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

std::shared_ptr<PushMessaging>& Current() {
    static std::shared_ptr<PushMessaging> current;
    return current;
}

}  // namespace

PushMessaging& PushMessaging::Instance() {
    if (!Current()) Current() = std::make_shared<NoPushMessaging>();
    return *Current();
}

void PushMessaging::Use(std::shared_ptr<PushMessaging> service) { Current() = std::move(service); }

}  // namespace tovira::services
