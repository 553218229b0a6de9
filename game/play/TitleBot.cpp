/*
 * Drives the title by fed pointer input, choosing its next tap from the state it reads off the
 * scene. OnUpdate releases the last press, makes sure an OfferBot is there, and leaves a running
 * GameScreen to a PlayBot; otherwise it waits out the tap interval and any fade, dialog or
 * full-screen ad before it closes an update notice or calls OnTitle. OnTitle keeps no plan between
 * calls: it compares ship index, ownership and coins with a target and taps one widget towards it.
 */
#include "game/play/TitleBot.h"

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "game/core/SaveData.h"
#include "game/play/GameScreen.h"
#include "game/play/OfferBot.h"
#include "game/play/PlayBot.h"
#include "game/screens/AppUpdateScreen.h"
#include "game/screens/DialogBase.h"
#include "game/screens/ScreenManager.h"
#include "game/screens/ShipSelect.h"
#include "game/screens/TitleScreen.h"
#include "services/advertising/Advertising.h"
#include "services/advertising/HouseAds.h"

namespace tovira {

// The release comes from the next OnUpdate, through heldAt. A widget that is not found leaves the
// interval expired, so the following frame may try again.
bool TitleBot::Tap(const std::string& widget) {
    std::optional<glm::vec2> at = engine::EventSystem::Of(GetScene()).ScreenCentreOf(widget);
    if (!at) return false;
    engine::Input::FeedPointerDown(*at);
    heldAt = at;
    ++taps;
    untilNextTap = tapInterval;
    return true;
}

void TitleBot::OnUpdate() {
    // Stands before the early returns below, so that a press is let go even when it has just
    // started a play or opened a dialog.
    if (heldAt) {
        engine::Input::FeedPointerUp(*heldAt);
        heldAt.reset();
    }
    engine::Scene& scene = GetScene();
    if (!GetComponent<OfferBot>()) {
        auto& offers = Owner().AddComponent<OfferBot>();
        offers.declineOffers = declineOffers;
        offers.pauseOnce = pauseOnce;
    }
    if (GameScreen* game = scene.FindFirst<GameScreen>()) {
        if (!game->GetComponent<PlayBot>()) game->Owner().AddComponent<PlayBot>();
        return;
    }
    untilNextTap -= engine::Time::RealFrameTime();
    if (untilNextTap > 0.0f) return;
    ScreenManager* manager = scene.FindFirst<ScreenManager>();
    if (!manager || (manager->fade && manager->fade->isBusy())) return;
    if (DialogBase* dialog = DialogBase::Topmost()) {
        (void)dialog;
        return;
    }
    // An interstitial over the title: the offer bot closes it.
    if (auto* surface = dynamic_cast<services::HouseAdSurface*>(&services::Advertising::Instance());
        surface && surface->View().fullScreen)
        return;
    if (scene.FindFirst<AppUpdateScreen>()) {
        // ForceStore is tried only when UpdateClose is not found.
        Tap("UpdateClose") || Tap("ForceStore");
        return;
    }
    if (scene.FindFirst<TitleScreen>()) OnTitle();
}

void TitleBot::OnTitle() {
    engine::Scene& scene = GetScene();
    ShipSelect* select = scene.FindFirst<ShipSelect>();
    TitleScreen* title = scene.FindFirst<TitleScreen>();
    if (!select || !title || title->IsBarrierShown()) return;
    if (select->IsCoinCounting()) {
        Tap("CoinCountSkip");
        return;
    }
    if (select->IsBarrierShown()) return;
    const int coin = SaveData::Coin();
    const int last = select->ShipCount() - 1;
    if (last < 0 || static_cast<std::size_t>(last) >= select->shipInfo.size()) return;
    const bool lastOwned = SaveData::Ship(last) > 0;
    const int nextPrice = lastOwned ? 0 : select->shipInfo[static_cast<std::size_t>(last)].price;
    // Buy the next ship as soon as it can be paid; otherwise sail the best ship owned.
    const int target = (shop && !lastOwned && coin >= nextPrice) || lastOwned ? last : last - 1;
    // With three ships, last is 2. If it costs 500 and is not owned, 600 coins and shop make 2 the
    // target, while 400 coins make it 1.
    if (select->ShipIndex() < target) {
        Tap("ArrowRight");
        return;
    }
    if (select->ShipIndex() > target) {
        Tap("ArrowLeft");
        return;
    }
    if (SaveData::Ship(target) == 0) {
        Tap("BuyButton");
        return;
    }
    if (shop) {
        // Ships first: while one is left to buy, every coin is saved for it (a remembered item
        // would be charged again at every start); with all six owned, the items it can pay.
        const bool allOwned = lastOwned && select->ShipCount() == static_cast<int>(select->shipInfo.size());
        const ShipInfo& info = select->shipInfo[static_cast<std::size_t>(target)];
        for (std::size_t i = 0; i < info.shipItemDatas.size() && i < select->shipItems.size(); ++i) {
            ShipItem* item = select->shipItems[i].Get();
            if (!item) continue;
            const bool affordable = coin - select->SelectPrice() - info.shipItemDatas[i].price >= 0;
            // Before all ships are owned the right side is false, so a selected item is tapped
            // off. Afterwards a selected item stays, and another is tapped on if it can be paid:
            // 100 coins less a SelectPrice of 60 and an item price of 50 gives -10, so it is left.
            if (item->IsSelect() != (allOwned && (item->IsSelect() || affordable))) {
                Tap("ShipItem" + std::to_string(i));
                return;
            }
        }
    }
    Tap("StartButton");
}

}  // namespace tovira
