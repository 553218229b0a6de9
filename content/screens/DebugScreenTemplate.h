#pragma once

#include "engine/scene/Template.h"

namespace tovira::content {

/// The debug screen: two columns of labelled fields and switches over the play's values and
/// the saved ones, the language list, and the log console below them. Widgets: DebugBack,
/// CoinInput, GetCoinInput, PlusHeartInput, SuperCannonInput, HiScoreInput, RemindersToggle.
class DebugScreenTemplate {
public:
    static constexpr const char* Name = "DebugScreen";
    static engine::Template Template();
};

}  // namespace tovira::content
