#pragma once

#include "engine/scene/Template.h"

namespace tovira::content {

/// The title screen with its ship select: the four title sounds on the root, a small world
/// of its own (camera, sun, sea) where the row of the six ship models slides, and a canvas
/// with the logo, best score, sound switch, ranking and about buttons, the shop (arrows,
/// lamps, price and buy button, the two item buttons, the coin total) and the Start button,
/// the coin count overlay, the input barriers, and the about and ship details dialogs.
///
/// Widget names a script or the bot taps: StartButton, BuyButton, ArrowLeft, ArrowRight,
/// ShipItem0, ShipItem1, InfoButton, AboutButton, SoundButton, RankingButton, DebugButton,
/// CoinCountSkip, AboutClose, PrivacyButton, ShipInfoClose.
class TitleScreenTemplate {
public:
    static constexpr const char* Name = "TitleScreen";
    static engine::Template Template();
};

}  // namespace tovira::content
