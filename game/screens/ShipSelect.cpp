/*
 * Lays out the row of ships, sells the next one, keeps the choice of pre-play items and hands the
 * play its figures. SetupShipModel comes first, because it sets the bounds and positions that
 * OnChangeShip works with; each change of ship then redraws the panel through ShowShipInfo. The
 * saved data decides: payments check the stored coins again inside a transaction, whatever the
 * screen shows. The slide, the coin count and the start share the barrier, and the handlers that
 * test it return while it is up. GameData::Coin holds won coins that the saved total already
 * includes but the shown total does not yet.
 */
#include "game/screens/ShipSelect.h"

#include <algorithm>
#include <limits>

#include "engine/storage/PreferenceStore.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/online/EventManager.h"
#include "game/online/LocalPushNotification.h"
#include "game/presentation/LocalizeManager.h"
#include "game/presentation/ScreenSounds.h"
#include "game/presentation/SoundManager.h"
#include "game/screens/ScreenManager.h"

namespace tovira {
namespace {

using Sound = TitleScreenSound;

void Click() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySe(SoundManager::Sound::Click, 1.0f);
}

// An empty reference is skipped, so a scene may leave out parts of the panel.
void Show(const engine::Ref<engine::SceneObject>& o, bool on) {
    if (auto* object = o.Get()) object->SetActive(on);
}

// A button that cannot be pressed looks faded, so the player sees why nothing happens.
void SetPressable(const engine::Ref<engine::Button>& button, bool on) {
    engine::Button* b = button.Get();
    if (!b) return;
    b->interactable = on;
    // Only the alpha changes, so the face keeps its own tint.
    if (engine::Graphic* face = b->targetGraphic.Get()) face->color.a = on ? 1.0f : 0.45f;
}

}  // namespace

// A scene without a barrier counts as not blocked.
bool ShipSelect::IsBarrierShown() const {
    const auto* b = barrier.Get();
    return b && b->ActiveSelf();
}

// The checks sit inside the transaction, so they judge the same stored values that the writes
// change. An early return leaves bought false. Selecting the ship here is what makes the next
// SetupShipModel come back to it.
bool ShipSelect::Purchase(int index, int price) {
    bool bought = false;
    engine::Preferences::Store().WriteTogether([&] {
        if (SaveData::Ship(index) > 0 || SaveData::Coin() < price) return;
        SaveData::Ship(index, 1);
        SaveData::SetCoin(SaveData::Coin() - price);
        SaveData::SetSelectShip(index);
        bought = true;
    });
    // A purchase must outlive damage to the store's journal.
    if (bought) SaveData::Checkpoint();
    return bought;
}

// The row is set up before the count starts, because the count raises the barrier and OnChangeShip
// does nothing under it.
void ShipSelect::OnStart() {
    SetupShipModel();
    if (GameData::Coin() > 0) StartRoutine(GetCoinCount());
    GameData::SuperBombItemCount = 0;
}

// Shows the ships up to and including the first one at level 0. Levels 1, 1, 0, 0 give a shipCount
// of 3, with models at x 0, 20 and 40 and the fourth hidden.
void ShipSelect::SetupShipModel() {
    shipCount = 0;
    float x = 0.0f;
    const std::vector<int> levels = SaveData::ShipList();
    for (std::size_t i = 0; i < levels.size() && i < shipInfo.size(); ++i) {
        if (auto* model = shipInfo[i].model.Get()) {
            model->GetTransform().SetLocalPosition({x, 0.0f, 0.0f});
            model->SetActive(true);
        }
        // Counted before the break below, so the ship still for sale belongs to the row.
        ++shipCount;
        x += shipPitch;
        if (levels[i] == 0) break;
    }
    for (std::size_t i = static_cast<std::size_t>(shipCount); i < shipInfo.size(); ++i)
        Show(shipInfo[i].model, false);
    // A saved choice outside the row (a damaged save, a shorter table) shows the first ship.
    shipIndex = std::clamp(SaveData::SelectShip(), 0, std::max(shipCount - 1, 0));
    if (auto* lamps = lampController.Get()) {
        lamps->Setup(shipCount, shipIndex);
        for (std::size_t i = 0; i < lamps->lamps.size() && i < shipInfo.size(); ++i)
            if (auto* image = lamps->lamps[i].Get(); image && static_cast<int>(i) != shipIndex)
                image->color = shipInfo[i].lampColor;
    }
    // A step of 0 places the row without a slide and fills the panel.
    OnChangeShip(0);
}

// SetupShipModel jumps to the saved selection, which browsing does not change. With ship 0 saved
// and ship 2 on show, the index falls to 0 and is put back to 2 here, provided the row still
// reaches that far.
void ShipSelect::Refresh() {
    const int shown = shipIndex;
    SetupShipModel();
    if (shown != shipIndex && shown >= 0 && shown < shipCount) {
        shipIndex = shown;
        if (auto* lamps = lampController.Get()) lamps->Setup(shipCount, shipIndex);
        OnChangeShip(0);
    }
}

// The index and the panel change at once and the models follow. A step past either end of the row
// is ignored.
void ShipSelect::OnChangeShip(int plus) {
    if (IsBarrierShown()) return;
    const int n = shipIndex + plus;
    if (n < 0 || n >= shipCount) return;
    shipIndex = n;
    if (auto* lamps = lampController.Get()) lamps->LampOn(n);
    ShowShipInfo();

    glm::vec3 p{0.0f};
    if (auto* model = shipInfo[static_cast<std::size_t>(n)].model.Get())
        p = model->GetTransform().LocalPosition();
    // The carrier moves against the model's offset: a ship at x 40 needs the carrier at -40 to
    // stand at 0.
    const glm::vec3 target{-p.x, p.y, p.z};
    TweenMove* carrier = ships.Get();
    // Without a slide there is no completion call, so the arrows are updated here and the barrier
    // stays down.
    if (plus == 0 || !carrier) {
        if (carrier) carrier->GetTransform().SetLocalPosition(target);
        UpdateArrows();
        return;
    }
    Click();
    Show(arrowShipLeft, false);
    Show(arrowShipRight, false);
    Show(barrier, true);
    engine::Ref<ShipSelect> self(this);
    // Set before Run so that the end of the slide reaches OnChangeEnd, which alone lowers the
    // barrier raised above. The reference is looked up again then, because the component may be
    // gone.
    carrier->SetCompleteAction([self] {
        if (ShipSelect* s = self.Get()) s->OnChangeEnd();
    });
    carrier->SetTo(target);
    carrier->Run(carrier->GetTransform().LocalPosition(), target, -1.0f, 0.0f);
}

void ShipSelect::OnChangeEnd() {
    Show(barrier, false);
    UpdateArrows();
}

// A row of one ship shows neither arrow, as index 0 is both its first and its last.
void ShipSelect::UpdateArrows() {
    Show(arrowShipLeft, shipIndex != 0);
    Show(arrowShipRight, shipIndex + 1 != shipCount);
}

// Works everything out again from the saved data, both after a change of ship and after a press on
// an item button, so no earlier sum has to be corrected.
void ShipSelect::ShowShipInfo() {
    if (shipIndex < 0 || static_cast<std::size_t>(shipIndex) >= shipInfo.size()) return;
    const ShipInfo& info = shipInfo[static_cast<std::size_t>(shipIndex)];
    // Cleared before the owned test, so a ship still for sale leaves no item price behind.
    selectPrice = 0;
    const bool owned = SaveData::Ship(shipIndex) > 0;
    const int coin = SaveData::Coin();
    SetPressable(startButton, owned);
    Show(uIShine, owned);
    Show(shipItemShow, owned);
    if (auto* buy = buyButton.Get()) buy->Owner().SetActive(!owned);
    Show(shortageCoinMessage, false);

    if (!owned) {
        if (auto* t = priceText.Get()) t->text = std::to_string(info.price);
        SetPressable(buyButton, coin >= info.price);
        Show(shortageCoinMessage, coin < info.price);
    } else {
        const std::size_t items = std::min(shipItems.size(), info.shipItemDatas.size());
        int cheapest = std::numeric_limits<int>::max();
        for (std::size_t i = 0; i < items; ++i) {
            cheapest = std::min(cheapest, info.shipItemDatas[i].price);
            if (SaveData::ItemSelect(shipIndex, static_cast<int>(i)))
                selectPrice += info.shipItemDatas[i].price;
        }
        bool cleared = false;
        int guide = 0;
        // Choices saved earlier may cost more than the coins left now, and then all of them are
        // dropped, not just some. With 50 coins and items at 30 and 40 chosen, 70 is too much, so
        // the price becomes 0 and the loop below clears both.
        if (selectPrice > coin) {
            selectPrice = 0;
            cleared = true;
        } else {
            guide = selectPrice > 0 ? 2 : 0;
        }
        // Guide 1 means the coins do not reach even the cheapest item, guide 2 that something is
        // picked, guide 0 neither.
        if (items > 0 && coin < cheapest) guide = 1;
        for (std::size_t g = 0; g < guideText.size(); ++g) Show(guideText[g], static_cast<int>(g) == guide);
        // The change is worth showing only when something is picked: "Coins 0 → 0" says nothing.
        if (auto* t = coinChange.Get())
            t->text = selectPrice > 0 ? LocalizeManager::Text("have_coin") + " " + std::to_string(coin) +
                                            " → " + std::to_string(coin - selectPrice)
                                      : std::string();
        engine::Ref<ShipSelect> self(this);
        for (std::size_t i = 0; i < items; ++i) {
            const int item = static_cast<int>(i);
            // Cleared before the choice is read back on the next line, so the mask is worked out
            // from the new state.
            if (cleared) SaveData::ItemSelect(shipIndex, item, false);
            const bool chosen = SaveData::ItemSelect(shipIndex, item);
            // A chosen item is not masked, so it can be given back. With 100 coins and an item at
            // 60 chosen, another at 50 is masked because only 40 remain.
            const bool disable = !chosen && info.shipItemDatas[i].price > coin - selectPrice;
            if (ShipItem* button = shipItems[i].Get())
                button->Setup(
                    [self] {
                        if (ShipSelect* s = self.Get()) s->ShowShipInfo();
                    },
                    shipIndex, item, info.shipItemDatas[i].count, info.shipItemDatas[i].price, disable);
        }
    }
    // Leaves out the won coins still to be counted: with 120 saved and 20 of them new, this shows
    // 100 and GetCoinCount brings it up to 120.
    if (auto* t = coinText.Get()) t->text = std::to_string(coin - GameData::Coin());
}

void ShipSelect::OnBuyButton() {
    if (IsBarrierShown() || shipIndex < 0 || static_cast<std::size_t>(shipIndex) >= shipInfo.size()) return;
    if (!Purchase(shipIndex, shipInfo[static_cast<std::size_t>(shipIndex)].price)) {
        // Bought by another game on the folder, or its coins spent there: show what is stored.
        Refresh();
        return;
    }
    Show(buyNow, true);
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySe(Sound::Buy, 1.0f);
    // The event numbers ships from 1, while the index starts at 0.
    EventManager::Send(EventManager::EVENT_TRIGGER::unlock_ship, "ship_id", shipIndex + 1);
    // The bought ship no longer ends the row, so the next one in the table, if there is one, joins
    // it for sale.
    SetupShipModel();
}

void ShipSelect::OnStartButton() {
    if (IsBarrierShown() || shipIndex < 0 || static_cast<std::size_t>(shipIndex) >= shipInfo.size()) return;
    // Only an owned ship sails, whatever state the button was left in.
    if (SaveData::Ship(shipIndex) <= 0) {
        Refresh();
        return;
    }
    // Stays up after this handler returns, so a second press cannot pay again while the screen
    // changes.
    Show(barrier, true);
    Click();
    SaveData::SetSelectShip(shipIndex);
    EventManager::Send(EventManager::EVENT_TRIGGER::tap_play_start, "shop_id", shipIndex + 1);
    const ShipInfo& info = shipInfo[static_cast<std::size_t>(shipIndex)];
    GameData::SetPlayerBombInterval(info.bombInterval);
    GameData::SetPlayerHeartCount(info.heartCount);
    // Both counts start at zero and are filled only after payment, so a play that was not paid for
    // carries no items.
    GameData::HeartItemCount = 0;
    GameData::SuperBombItemCount = 0;
    // The coins are read and paid in one transaction: another game on the folder may have
    // spent or won some since this screen showed them.
    bool paid = false;
    if (selectPrice > 0)
        engine::Preferences::Store().WriteTogether([&] {
            // If the coins no longer reach, nothing is taken and the play still starts, without
            // the items.
            if (selectPrice > SaveData::Coin()) return;
            SaveData::SetCoin(SaveData::Coin() - selectPrice);
            paid = true;
        });
    if (paid) {
        if (info.shipItemDatas.size() > 0 && SaveData::ItemSelect(shipIndex, 0)) {
            GameData::HeartItemCount = info.shipItemDatas[0].count;
            EventManager::Send(EventManager::EVENT_TRIGGER::add_item_life);
        }
        if (info.shipItemDatas.size() > 1 && SaveData::ItemSelect(shipIndex, 1)) {
            GameData::SuperBombItemCount = info.shipItemDatas[1].count;
            EventManager::Send(EventManager::EVENT_TRIGGER::add_item_attack);
        }
    }
    LocalPushNotification::RegisterChannel("Tovira", "LocalPushNotification");
    // Cleared before the new reminders are added, so the old ones do not pile up with each start.
    LocalPushNotification::AllClear();
    SetLocalPushNotification();
    if (ScreenManager* manager = ScreenManager::Instance()) manager->SwitchTo(ScreenManager::ScreenNum::Game);
}

void ShipSelect::SetLocalPushNotification() {
    LocalPushNotification::AddSchedule("Tovira", LocalizeManager::Text("LocalPushNotification1"), 1,
                                       OneDaySecond);
    LocalPushNotification::AddSchedule("Tovira", LocalizeManager::Text("LocalPushNotification2"), 2,
                                       TwoDaySecond);
}

void ShipSelect::OnShipInformationOpen() {
    // Covers an empty ship table, where index 0 names no entry.
    if (shipIndex < 0 || static_cast<std::size_t>(shipIndex) >= shipInfo.size()) return;
    Click();
    if (auto* dialog = shipInformationDialog.Get())
        dialog->Open(shipIndex, shipInfo[static_cast<std::size_t>(shipIndex)]);
    EventManager::Send(EventManager::EVENT_TRIGGER::view_ship_info);
}

// Moves the won coins into the shown total one by one behind the barrier. The saved total is not
// written, only the part held back from view shrinks. At 0.05 seconds a coin, 20 coins take about
// one second.
engine::Routine ShipSelect::GetCoinCount() {
    isCounting = true;
    SoundManager* sm = SoundManager::Instance();
    Show(barrier, true);
    if (auto* t = getCoinText.Get()) t->text = std::to_string(GameData::Coin());
    Show(getCoinAction, true);
    co_await engine::WaitSeconds(2.0);
    // A single coin is over too soon for the loop, so it gets only the closing sound.
    if (GameData::Coin() > 1 && sm) sm->PlaySe(Sound::CoinLoop, 1.0f);
    while (GameData::Coin() > 0) {
        GameData::SetCoin(GameData::Coin() - 1);
        if (auto* t = coinText.Get()) t->text = std::to_string(SaveData::Coin() - GameData::Coin());
        if (auto* t = getCoinText.Get()) t->text = std::to_string(GameData::Coin());
        co_await engine::WaitSeconds(0.05);
        // Looked at only after a coin's wait, so a skip pressed during the opening two seconds
        // takes effect after the first coin.
        if (isSkip) {
            // Zero also marks the coins as counted, so a later OnStart does not count them again.
            GameData::SetCoin(0);
            if (auto* t = getCoinText.Get()) t->text = "0";
            if (auto* t = coinText.Get()) t->text = std::to_string(SaveData::Coin());
            break;
        }
    }
    if (sm) {
        sm->StopSe(Sound::CoinLoop);
        sm->PlaySe(Sound::Coin, 1.0f);
    }
    co_await engine::WaitSeconds(1.0);
    if (sm) sm->PlayBgm(Sound::Bgm);
    Show(getCoinAction, false);
    Show(barrier, false);
    isCounting = false;
}

}  // namespace tovira
