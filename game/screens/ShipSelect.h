#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/field/LampController.h"
#include "game/presentation/TweenMove.h"
#include "game/screens/ShipInfo.h"
#include "game/screens/ShipInformationDialog.h"
#include "game/screens/ShipItem.h"

namespace tovira {

/// The shop and launch pad on the title screen: a row of ship models that slides one ship at
/// a time, from the first ship to the first one not owned (the only one that can be bought
/// next); pre-play items for an owned ship, paid when the play starts; the Start button; and,
/// after a play that won coins, the count of those coins into the shown total.
class ShipSelect : public engine::Component {
public:
    using ItemType = tovira::ShipInfo::ItemType;
    using ShipItemData = tovira::ShipInfo::ShipItemData;

    static constexpr float shipPitch = 20.0f;
    static constexpr int OneDaySecond = 86400;
    static constexpr int TwoDaySecond = 172800;

    engine::Ref<TweenMove> ships;
    engine::Ref<engine::SceneObject> arrowShipLeft;
    engine::Ref<engine::SceneObject> arrowShipRight;
    engine::Ref<engine::Button> buyButton;
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::SceneObject> shortageCoinMessage;
    engine::Ref<engine::SceneObject> buyNow;
    engine::Ref<LampController> lampController;
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::SceneObject> getCoinAction;
    engine::Ref<engine::Text> getCoinText;
    engine::Ref<engine::SceneObject> barrier;
    engine::Ref<engine::Button> startButton;
    engine::Ref<engine::SceneObject> uIShine;
    engine::Ref<engine::SceneObject> shipItemShow;
    engine::Ref<engine::Text> coinChange;
    std::vector<ShipInfo> shipInfo;
    std::vector<engine::Ref<ShipItem>> shipItems;
    std::array<engine::Ref<engine::SceneObject>, 3> guideText;
    engine::Ref<ShipInformationDialog> shipInformationDialog;

    void OnChangeShip(int plus);
    void OnBuyButton();
    /// The Start button (the component's own start is `OnStart`).
    void OnStartButton();
    void OnShipInformationOpen();
    void OnGetCoinActionSkip() { isSkip = true; }

    /// Buys ship `shipIndex` for `price` coins in one write of the saved data: the ship, the
    /// coins and the selection change together or not at all. False (nothing written) when
    /// the coins do not reach or the ship is owned already.
    static bool Purchase(int shipIndex, int price);

    int ShipIndex() const { return shipIndex; }
    int ShipCount() const { return shipCount; }
    int SelectPrice() const { return selectPrice; }
    bool IsBarrierShown() const;
    bool IsCoinCounting() const { return isCounting; }

protected:
    void OnStart() override;

private:
    void SetupShipModel();
    /// The row and the shown ship again from the stored values, the shown ship kept: another
    /// game on the folder may have bought, won or spent since the title showed them.
    void Refresh();
    void ShowShipInfo();
    void UpdateArrows();
    void OnChangeEnd();
    void SetLocalPushNotification();
    engine::Routine GetCoinCount();

    int shipIndex = 0;
    int shipCount = 0;
    int selectPrice = 0;
    bool isSkip = false;
    bool isCounting = false;
};

}  // namespace tovira
