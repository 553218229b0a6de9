/*
 * Fills the widgets of one ranking row from the values handed in, looking each one up first so
 * that a row without that part still works. The name goes out in two forms: the plain text gets it
 * cut to the column, while the input field gets it whole, so editing does not start from a
 * shortened name.
 */
#include "game/screens/RankingData.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Utf8.h"
#include "game/core/GameConst.h"
#include "game/presentation/LocalizeManager.h"

namespace tovira {

void RankingData::Setup() {
    if (engine::Image* f = frame.Get()) f->Owner().SetActive(false);
    ShowWatch(false);
}

void RankingData::ShowWatch(bool shown) {
    if (engine::Button* watch = watchButton.Get()) watch->Owner().SetActive(shown);
}

void RankingData::Setup(int rank, const std::string& name, int score, bool isUser,
                        std::shared_ptr<engine::Sprite> sprite) {
    if (engine::Text* r = userRank.Get()) r->text = rank == 0 ? "-" : std::to_string(rank);
    if (isUser)
        if (engine::Image* f = frame.Get()) f->color = OwnRowColour;
    UpdateUserName(name);
    if (engine::Text* s = userScore.Get()) s->text = std::to_string(score);
    if (engine::Image* icon = rankIcon.Get()) {
        icon->sprite = sprite;
        icon->Owner().SetActive(sprite != nullptr);
    }
    if (engine::InputField* field = userNameEdit.Get()) field->onValidateInput = &RankingData::ValidateInput;
}

std::string RankingData::UserName() const {
    const engine::InputField* field = userNameEdit.Get();
    return field ? field->GetText() : "";
}

namespace {

// A character outside these ranges counts as one column, so half-width katakana from 0xff61 on
// take one and full-width letters two.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
           (c >= 0xffe0 && c <= 0xffe6);
}

}  // namespace

std::string RankingData::FitName(const std::string& name) {
    const std::u32string chars = engine::Utf8::Decode(name);
    int columns = 0;
    for (char32_t c : chars) columns += IsWide(c) ? 2 : 1;
    if (columns <= NameColumns) return name;
    // Room for the ellipsis, which takes one column.
    std::u32string fitted;
    int used = 0;
    for (char32_t c : chars) {
        const int w = IsWide(c) ? 2 : 1;
        // One column is held back for the ellipsis. Eleven kanji need 22 columns, so the cut
        // begins: nine take 18, a tenth would make 20, above 19, and the result is nine kanji and
        // the ellipsis.
        if (used + w > NameColumns - 1) break;
        fitted.push_back(c);
        used += w;
    }
    fitted.push_back(U'\u2026');
    return engine::Utf8::Encode(fitted);
}

void RankingData::UpdateUserName(const std::string& name) {
    // A player without a name reads as their own row does, in their language.
    const bool unnamed = name.empty() || name == GameConst::NoName;
    if (engine::Text* t = userName.Get())
        t->text = unnamed ? LocalizeManager::Text("ranking_name_hint") : FitName(name);
    if (engine::InputField* field = userNameEdit.Get()) field->SetText(name);
}

char32_t RankingData::ValidateInput(const std::u32string&, int, char32_t addedChar) {
    // Surrogate halves lie below 0xffff, so they need a test of their own.
    if (addedChar > 0xffff || (addedChar >= 0xd800 && addedChar <= 0xdfff)) return 0;
    if (addedChar < 0x20 || addedChar == 0x7f || (addedChar >= 0x80 && addedChar < 0xa0)) return 0;
    return addedChar;
}

}  // namespace tovira
