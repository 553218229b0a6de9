/*
 * Copies the current house ad view from the advertising service into the banner and full-screen
 * widgets, and passes close requests back. Refresh runs at start and in each late update, so the
 * widgets are redrawn from the service's view and keep no ad state of their own. Surface is the
 * one way to the service, and its null answer is handled as nothing to show or close.
 */
#include "game/online/HouseAdDisplay.h"

#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "game/core/BackKey.h"
#include "game/presentation/LocalizeManager.h"
#include "services/advertising/Advertising.h"
#include "services/advertising/HouseAds.h"

namespace tovira {
namespace {

services::HouseAdSurface* Surface() {
    return dynamic_cast<services::HouseAdSurface*>(&services::Advertising::Instance());
}

// "#1E5AA0" gives 30, 90, 160, which is also the fallback for a text that is not seven characters
// long. The length test runs before any substr, so the offsets 1, 3 and 5 are in range.
engine::Color Colour(const std::string& hex) {
    const auto part = [&](std::size_t at) { return std::stoi(hex.substr(at, 2), nullptr, 16); };
    if (hex.size() != 7) return engine::Rgb(30, 90, 160);
    return engine::Rgb(part(1), part(3), part(5));
}

void SetText(const engine::Ref<engine::Text>& t, const std::string& value) {
    if (auto* text = t.Get()) text->text = value;
}

}  // namespace

void HouseAdDisplay::OnClose() {
    if (services::HouseAdSurface* s = Surface()) s->PressClose();
}

bool HouseAdDisplay::FullScreenShown() {
    const services::HouseAdSurface* s = Surface();
    return s && s->View().fullScreen.has_value();
}

void HouseAdDisplay::OnUpdate() {
    if (!engine::Input::BackPressed() || BackKey::TakenThisFrame() || !FullScreenShown()) return;
    // Marks the key as used for this frame, so that other code asking TakenThisFrame leaves it
    // alone.
    BackKey::Take();
    OnClose();
}

void HouseAdDisplay::Refresh() {
    services::HouseAdSurface* surface = Surface();
    const services::HouseAdView view = surface ? surface->View() : services::HouseAdView{};

    if (auto* b = banner.Get()) b->SetActive(view.banner.has_value());
    if (view.banner) {
        if (auto* p = bannerPanel.Get()) p->color = Colour(view.banner->colour);
        SetText(bannerTag, LocalizeManager::Text("ad_label"));
        SetText(bannerTitle, LocalizeManager::Text(view.banner->title));
        SetText(bannerText, LocalizeManager::Text(view.banner->text));
    }

    if (auto* p = panel.Get()) p->SetActive(view.fullScreen.has_value());
    if (!view.fullScreen) return;
    const auto& f = *view.fullScreen;
    if (auto* p = panelImage.Get()) p->color = Colour(f.promotion.colour);
    SetText(title, LocalizeManager::Text(f.promotion.title));
    SetText(text, LocalizeManager::Text(f.promotion.text));
    const bool rewarded = f.format == services::Advertising::Format::Rewarded;
    SetText(kind, LocalizeManager::Text(rewarded ? "ad_video" : "ad_label"));
    // Rounded up, so 4.2 seconds left reads 5 and 0 appears when no time is left. An interstitial
    // clears the text a rewarded ad may have left.
    SetText(countdown, rewarded
                           ? LocalizeManager::Format(
                                 "ad_reward_in", {std::to_string(static_cast<int>(std::ceil(f.secondsLeft)))})
                           : std::string());
}

}  // namespace tovira
