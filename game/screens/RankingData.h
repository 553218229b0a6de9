#pragma once

#include <memory>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace tovira {

/// One row of the ranking: a place, a name (as text, or in an editable field), a score, an
/// optional icon for the first places and a frame.
class RankingData : public engine::Component {
public:
    /// The frame of the player's own row: the design's green, dark enough for its white text.
    static constexpr engine::Color OwnRowColour{0.0f, 0.42f, 0.1f, 1.0f};
    /// Width of the name column, in columns: a wide (CJK, Hangul, full-width) character takes
    /// two, any other one.
    static constexpr int NameColumns = 20;
    /// `name` as it fits the name column: cut with "…" when wider.
    static std::string FitName(const std::string& name);

    /// Scene data: the row's parts; `userName` or `userNameEdit` may be empty.
    engine::Ref<engine::Image> frame;
    engine::Ref<engine::Text> userRank;
    engine::Ref<engine::Text> userName;
    engine::Ref<engine::InputField> userNameEdit;
    engine::Ref<engine::Text> userScore;
    engine::Ref<engine::Image> rankIcon;
    /// Shown on a row whose player has a kept best play to watch.
    engine::Ref<engine::Button> watchButton;

    /// An empty row: its frame is hidden.
    void Setup();
    /// Fills the row: `rank` 0 shows "-"; `isUser` paints the frame green; without a sprite
    /// the icon is hidden.
    void Setup(int rank, const std::string& name, int score, bool isUser,
               std::shared_ptr<engine::Sprite> sprite);
    /// Shows or hides the watch button.
    void ShowWatch(bool shown);
    /// The text in the row's name field ("" without one).
    std::string UserName() const;
    /// Writes `name` into the name text and the name field, whichever exist. The text of a
    /// player without a name (empty, or the list's stand-in `GameConst::NoName`) reads as
    /// the own row's hint.
    void UpdateUserName(const std::string& name);
    /// The name field's character filter: refuses characters outside the basic multilingual
    /// plane (emoji), which a name must not hold, and control characters; returns 0 to refuse.
    static char32_t ValidateInput(const std::u32string& text, int charIndex, char32_t addedChar);
};

}  // namespace tovira
