/*
 * Paints the start-up screen from simple shapes and texts on one canvas and attaches the logo
 * component that runs it. The caller's function is passed through to that component as onShown,
 * and the loading mark is handed over by address. The picture is layered by the order of creation:
 * sky, glow, sun, sea, waves, then the texts and the mark.
 */
#include "content/screens/LogoScreenTemplate.h"

#include "content/kit/UiKit.h"
#include "content/kit/WidgetKit.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/screens/LoadingRoll.h"
#include "game/screens/LogoScreen.h"

namespace tovira::content {

using engine::Color;
using engine::Rgb;

engine::Template LogoScreenTemplate::Template(std::function<void()> onShown) {
    // Captures the function by copy, so the template stays usable after the caller's argument is
    // gone, and each built screen gets its own copy.
    return engine::Template(Name, [onShown](engine::SceneObject& root) {
        auto& screen = root.AddComponent<LogoScreen>();
        screen.onShown = onShown;
        engine::SceneObject& canvas = root.GetScene().CreateObject("LogoCanvas", &root.GetTransform());
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>().sortingOrder = 10;

        // A deep evening sky over a band of sea, the sun half set between them.
        engine::SceneObject& sky = WidgetKit::Shield(canvas, "Sky", Rgb(18, 40, 92));
        (void)sky;
        engine::SceneObject& glow = UiKit::Rect(canvas, "Glow", {0.5f, 0.5f}, {0, -40}, {1500, 700});
        UiKit::AddPanel(glow, Color(1.0f, 0.45f, 0.3f, 0.55f), 350.0f, engine::Image::Shape::Circle);
        engine::SceneObject& sun = UiKit::Rect(canvas, "Sun", {0.5f, 0.5f}, {0, -60}, {420, 420});
        UiKit::AddPanel(sun, Rgb(255, 190, 80), 210.0f, engine::Image::Shape::Circle);
        // At the reference height of 1920 the sea's top edge is at 1000, while the sun spans 690
        // to 1110, so 110 units of it stay above the water.
        engine::SceneObject& sea = UiKit::Rect(canvas, "Sea", {0.5f, 0}, {0, 0}, {2400, 1000}, {0.5f, 0});
        UiKit::AddPanel(sea, Rgb(14, 70, 140), 0.0f, engine::Image::Shape::Rectangle);
        // Four strips that get narrower and fainter towards the viewer while swinging from side to
        // side: x is -60, 60, -60, 60, y falls from 980 to 710, the width from 700 to 370 and the
        // opacity from 0.55 to 0.25.
        for (int i = 0; i < 4; ++i) {
            engine::SceneObject& wave =
                UiKit::Rect(canvas, "Wave", {0.5f, 0}, {(i % 2) * 120.0f - 60.0f, 980.0f - i * 90.0f},
                            {700.0f - i * 110.0f, 14}, {0.5f, 0.5f});
            UiKit::AddPanel(wave, Color(1, 0.85f, 0.6f, 0.55f - i * 0.1f), 7.0f);
        }
        engine::SceneObject& word = UiKit::Rect(canvas, "Logo", {0.5f, 0.5f}, {0, 330}, {1000, 260});
        auto& title = UiKit::AddText(word, "TOVIRA", 220, WidgetKit::Gold);
        title.outline = 10.0f;
        WidgetKit::Label(canvas, "Tagline", {0.5f, 0.5f}, {0, 170}, {1000, 90}, "logo_tagline", 54,
                         engine::colors::White);

        engine::SceneObject& loading = UiKit::Rect(canvas, "Loading", {0.5f, 0}, {0, 260}, {120, 120});
        UiKit::AddPanel(loading, Color(1, 1, 1, 0.0f), 0.0f);
        // The dot sits 46 units from its parent's centre, so turning the parent carries it round a
        // circle of that radius.
        engine::SceneObject& dot = UiKit::Rect(loading, "Dot", {0.5f, 0.5f}, {0, 46}, {30, 30});
        UiKit::AddPanel(dot, WidgetKit::Gold, 15.0f, engine::Image::Shape::Circle);
        loading.AddComponent<LoadingRoll>();
        screen.loading = &loading;
    });
}

}  // namespace tovira::content
