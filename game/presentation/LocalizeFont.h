#pragma once

#include <map>
#include <vector>

#include "engine/app/SystemLanguage.h"
#include "engine/ui/Text.h"
#include "game/core/SingletonComponent.h"

namespace tovira {

/// Gives each localised label the font that suits the current language: entry 0 of
/// `fontTypes` for Chinese, Korean and the other languages of group 0, entry 1 for English,
/// Indonesian, Japanese, Portuguese and Spanish. A language in `languageFonts` takes that
/// font instead, so that Korean, Simplified and Traditional Chinese each get their own
/// glyph forms.
class LocalizeFont : public SingletonComponent<LocalizeFont> {
public:
    struct FontType {
        /// A font family for fontconfig; "" is the default font.
        std::string font;
        engine::Text::FontStyle fontStyle = engine::Text::FontStyle::Bold;
    };
    std::vector<FontType> fontTypes;
    std::map<engine::SystemLanguage, FontType> languageFonts;

    /// 1 for English, Indonesian, Japanese, Portuguese and Spanish; 0 for every other.
    static int Group(engine::SystemLanguage language);
    void SetFontType(engine::Text& label) const;
};

}  // namespace tovira
