/*
 * Picks a font entry for the current language, first by the language itself and then by its group,
 * and writes font and style into the label.
 */
#include "game/presentation/LocalizeFont.h"

#include "game/core/GameData.h"

namespace tovira {

int LocalizeFont::Group(engine::SystemLanguage language) {
    using L = engine::SystemLanguage;
    switch (language) {
        case L::English:
        case L::Indonesian:
        case L::Japanese:
        case L::Portuguese:
        case L::Spanish:
            return 1;
        default:
            return 0;
    }
}

void LocalizeFont::SetFontType(engine::Text& label) const {
    const FontType* type = nullptr;
    if (auto it = languageFonts.find(GameData::Language); it != languageFonts.end()) {
        type = &it->second;
    } else {
        if (fontTypes.empty()) return;
        std::size_t group = static_cast<std::size_t>(Group(GameData::Language));
        // A list with a single entry serves both groups: group 1 falls back to entry 0. With no
        // entries the label keeps its font.
        if (group >= fontTypes.size()) group = 0;
        type = &fontTypes[group];
    }
    label.font = type->font;
    label.fontStyle = type->fontStyle;
}

}  // namespace tovira
