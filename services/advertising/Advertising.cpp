#include "services/advertising/Advertising.h"

#include "services/advertising/LocalAdvertising.h"
#include "services/core/Locator.h"

namespace tovira::services {

Advertising& Advertising::Instance() {
    // Nothing wired: a network on which every load fails, so a show request ends in `Error`.
    return Locator<Advertising>::Get(
        [] { return std::make_shared<LocalAdvertising>(HouseAdConfig{}, LocalAdvertising::Mode::Fail); });
}

void Advertising::Use(std::shared_ptr<Advertising> service) { Locator<Advertising>::Use(std::move(service)); }

}  // namespace tovira::services
