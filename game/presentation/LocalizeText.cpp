/*
 * Puts localized text on a label: creation, enabling and key changes all go through TextUpdate to
 * SetText, which alone writes the label and records its language.
 */
#include "game/presentation/LocalizeText.h"

#include <algorithm>

#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "game/core/GameData.h"
#include "game/presentation/LocalizeFont.h"
#include "game/presentation/LocalizeManager.h"

namespace tovira {

void LocalizeText::OnCreate() {
    if (!key.empty()) TextUpdate();
}

void LocalizeText::OnEnable() {
    // After a language change, the key's text also replaces any text passed directly to SetText.
    if (!key.empty() && shownLanguage != GameData::Language) TextUpdate();
}

void LocalizeText::SetKey(const std::string& newKey) {
    key = newKey;
    TextUpdate();
}

void LocalizeText::TextUpdate() { SetText(LocalizeManager::GetLocalizeText(key)); }

void LocalizeText::SetText(const std::optional<std::string>& text) {
    // Returning before shownLanguage is set lets a later OnEnable retry the lookup.
    if (!text) return;
    auto* label = GetComponent<engine::Text>();
    if (!label) return;
    std::string shown = *text;
    std::replace(shown.begin(), shown.end(), '\\', '\n');
    label->text = std::move(shown);
    shownLanguage = GameData::Language;
    // A scene without the font chooser (tests, tools) keeps the label's own font.
    if (auto* fonts = GetScene().FindFirst<LocalizeFont>()) fonts->SetFontType(*label);
}

}  // namespace tovira
