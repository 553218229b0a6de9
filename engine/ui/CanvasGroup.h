#pragma once

#include "engine/scene/Component.h"

namespace engine {

/// Shared opacity and input switches for a widget and everything under it.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    /// Widgets below take presses only when every group above them is interactable.
    bool interactable = true;
    /// When false, presses pass through the widgets below to what lies behind them.
    bool blocksRaycasts = true;
};

}  // namespace engine
