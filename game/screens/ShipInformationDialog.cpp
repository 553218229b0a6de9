/*
 * Fills the dialog's texts and hearts from one ship's data, then opens it through the base class.
 */
#include "game/screens/ShipInformationDialog.h"

#include <charconv>

#include "game/presentation/LocalizeManager.h"

namespace tovira {
namespace {

// Gives the fewest digits that read back as the same float, so 0.5 becomes "0.5". to_chars writes
// no terminator, hence the explicit end.
std::string Shortest(float value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

}  // namespace

void ShipInformationDialog::Open(int shipIndex, const ShipInfo& shipInfo) {
    if (auto* t = shipName.Get())
        t->text = LocalizeManager::Format("ship_name", {std::to_string(shipIndex + 1)});
    if (auto* t = price.Get()) t->text = shipInfo.price == 0 ? "-" : std::to_string(shipInfo.price);
    if (auto* t = cannon.Get())
        t->text = LocalizeManager::Format("ship_interval", {Shortest(shipInfo.bombInterval)});
    // With five hearts and a heartCount of 3, the last two are hidden.
    for (std::size_t i = 0; i < hearts.size(); ++i)
        if (auto* h = hearts[i].Get()) h->SetActive(static_cast<int>(i) < shipInfo.heartCount);
    DialogBase::Open(nullptr, nullptr);
}

}  // namespace tovira
