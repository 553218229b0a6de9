#include "services/advertising/Advertising.h"

#include "services/advertising/LocalAdvertising.h"

namespace tovira::services {
namespace {

std::shared_ptr<Advertising>& Current() {
    static std::shared_ptr<Advertising> current;
    return current;
}

}  // namespace

Advertising& Advertising::Instance() {
    // Nothing wired: a network on which every load fails, so a show request ends in `Error`.
    if (!Current())
        Current() = std::make_shared<LocalAdvertising>(HouseAdConfig{}, LocalAdvertising::Mode::Fail);
    return *Current();
}

void Advertising::Use(std::shared_ptr<Advertising> service) { Current() = std::move(service); }

}  // namespace tovira::services
