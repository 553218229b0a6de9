#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tovira {

/// Draws the house ads of the advertising service in use, when it shows its own (a
/// `services::HouseAdSurface`): the banner strip at the bottom, and over everything the
/// full-screen panel of an interstitial or of a rewarded video with its countdown. The close
/// button hands the press to the service. Lives in the persistent part, so an interstitial
/// stays up while the screen behind it changes.
class HouseAdDisplay : public engine::Component {
public:
    engine::Ref<engine::SceneObject> banner;
    engine::Ref<engine::Image> bannerPanel;
    /// The "AD" mark on the banner.
    engine::Ref<engine::Text> bannerTag;
    engine::Ref<engine::Text> bannerTitle;
    engine::Ref<engine::Text> bannerText;
    engine::Ref<engine::SceneObject> panel;
    engine::Ref<engine::Image> panelImage;
    engine::Ref<engine::Text> kind;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Text> countdown;

    /// Bound to the panel's close button; the Back key presses it too.
    void OnClose();
    /// Whether a full-screen house ad is on screen: the Back key is its own then, and a screen
    /// behind it must not act on it.
    static bool FullScreenShown();

protected:
    void OnStart() override { Refresh(); }
    void OnUpdate() override;
    void OnLateUpdate() override { Refresh(); }

private:
    void Refresh();
};

}  // namespace tovira
