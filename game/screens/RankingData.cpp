#include "game/screens/RankingData.h"

#include "engine/scene/SceneObject.h"

namespace tovira {

void RankingData::Setup() {
    if (engine::Image* f = frame.Get()) f->Owner().SetActive(false);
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

void RankingData::UpdateUserName(const std::string& name) {
    if (engine::Text* t = userName.Get()) t->text = name;
    if (engine::InputField* field = userNameEdit.Get()) field->SetText(name);
}

char32_t RankingData::ValidateInput(const std::u32string&, int, char32_t addedChar) {
    if (addedChar > 0xffff || (addedChar >= 0xd800 && addedChar <= 0xdfff)) return 0;
    if (addedChar < 0x20 || addedChar == 0x7f || (addedChar >= 0x80 && addedChar < 0xa0)) return 0;
    return addedChar;
}

}  // namespace tovira
