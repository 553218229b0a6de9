/*
 * Shows one item's count, price and saved choice, and hands each tap on to its owner after saving
 * it.
 */
#include "game/screens/ShipItem.h"

#include "game/core/SaveData.h"
#include "game/presentation/SoundManager.h"

namespace tovira {

void ShipItem::Setup(std::function<void()> action, int ship, int item, int count, int price, bool disable) {
    selectAction = std::move(action);
    shipId = ship;
    itemId = item;
    if (auto* t = countText.Get()) t->text = item == 0 ? "+" + std::to_string(count) : std::to_string(count);
    if (auto* t = priceText.Get()) t->text = std::to_string(price);
    // A disabled item looks unchosen, but its saved choice is left as it is.
    isSelect = SaveData::ItemSelect(shipId, itemId) && !disable;
    SetDisable(disable);
    if (auto* o = selectImage.Get()) o->SetActive(isSelect);
    SetFrame();
}

void ShipItem::SetDisable(bool on) {
    if (auto* o = disableMask.Get()) o->SetActive(on);
}

void ShipItem::SetFrame() {
    if (auto* frame = frameImage.Get()) frame->color = engine::Color(1, 1, 1, isSelect ? 1.0f : 0.5f);
}

void ShipItem::OnSelect() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySe(SoundManager::Sound::Click, 1.0f);
    isSelect = !isSelect;
    // Saved before the action runs, because ShipSelect's action recalculates from the saved
    // choices.
    SaveData::ItemSelect(shipId, itemId, isSelect);
    if (auto* o = selectImage.Get()) o->SetActive(isSelect);
    SetFrame();
    if (selectAction) {
        // Runs a copy, as the action may call Setup on this button and replace selectAction while
        // it is executing.
        auto run = selectAction;
        run();
    }
}

}  // namespace tovira
