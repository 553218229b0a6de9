/*
 * Keeps at most one banner view alive by destroying the current one before creating another.
 */
#include "game/online/AdBanner.h"

namespace tovira {

void AdBanner::Show() {
    Hide();
    bannerView = services::Advertising::Instance().CreateBanner(unitId);
}

void AdBanner::Hide() {
    if (!bannerView) return;
    services::Advertising::Instance().DestroyBanner(*bannerView);
    bannerView.reset();
}

}  // namespace tovira
