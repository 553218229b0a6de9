#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"

namespace engine {

/// Sizes its rectangle to its text's width on one line plus `padding`, never narrower than
/// `minWidth`, and the text's own rectangle to the text, each frame before drawing: tags and
/// pills that grow with their words in every language.
class FitToText : public Component {
public:
    Ref<Text> text;
    float padding = 0.0f;
    float minWidth = 0.0f;

    /// Sizes both rectangles now.
    void Fit();

protected:
    void OnLateUpdate() override { Fit(); }
};

}  // namespace engine
