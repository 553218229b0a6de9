/*
 * Describes the update notice as a template: when it is built on a root object, the callback adds
 * the screen component, hangs a canvas under the root and fills it with two cards. Widgets report
 * to the component through click handlers, and the component gets pointers to the switch and to
 * both cards. Both cards sit at the same centre position, so they share the middle of the screen.
 */
#include "content/screens/AppUpdateScreenTemplate.h"

#include "content/kit/UiKit.h"
#include "content/kit/WidgetKit.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Toggle.h"
#include "game/screens/AppUpdateScreen.h"

namespace tovira::content {

using engine::Rgb;

engine::Template AppUpdateScreenTemplate::Template() {
    return engine::Template(Name, [](engine::SceneObject& root) {
        auto& screen = root.AddComponent<AppUpdateScreen>();
        engine::SceneObject& canvas = root.GetScene().CreateObject("AppUpdateCanvas", &root.GetTransform());
        canvas.AddComponent<engine::RectTransform>();
        // Lower than the 90 of the global log console and the 100 of the fade cover, which
        // therefore lie over this screen.
        canvas.AddComponent<engine::Canvas>().sortingOrder = 10;
        WidgetKit::Shield(canvas, "Sky", Rgb(18, 40, 92));

        // Optional: close it, or turn it off for this version.
        engine::SceneObject& normal = WidgetKit::Card(canvas, "Normal", {0, 0}, {920, 1000});
        WidgetKit::Label(normal, "Title", {0.5f, 1}, {0, -110}, {820, 120}, "update_title", 72,
                         WidgetKit::Ink);
        WidgetKit::Label(normal, "Body", {0.5f, 0.5f}, {0, 150}, {800, 260}, "update_body", 46,
                         WidgetKit::Ink);
        engine::Button& store = WidgetKit::Button(normal, "UpdateStore", {0.5f, 0.5f}, {0, -60}, {640, 150},
                                                  WidgetKit::Go, "update_store", 56);
        WidgetKit::OnClick(store, &screen, &AppUpdateScreen::OnStore);
        engine::SceneObject& again = UiKit::Rect(normal, "ShowAgain", {0.5f, 0.5f}, {-250, -220}, {90, 90});
        auto& box = UiKit::AddPanel(again, Rgb(200, 200, 210), 16.0f);
        // The box is the part a finger presses, so it has to take part in hit tests.
        box.raycastTarget = true;
        auto& toggle = again.AddComponent<engine::Toggle>();
        toggle.targetGraphic = &box;
        engine::SceneObject& mark = UiKit::Rect(again, "Check", {0.5f, 0.5f}, {0, 0}, {90, 90});
        toggle.graphic = &UiKit::AddText(mark, "✓", 70, WidgetKit::Go);
        // Measured from their centres, the box ends at -250 + 45 = -205 and this label starts at
        // 70 - 260 = -190, which leaves 15 units between them.
        WidgetKit::Label(normal, "ShowAgainLabel", {0.5f, 0.5f}, {70, -220}, {520, 90}, "update_show_again",
                         44, WidgetKit::Ink, engine::Text::Alignment::MiddleLeft);
        screen.showNotification = &toggle;
        engine::Button& close = WidgetKit::Button(normal, "UpdateClose", {0.5f, 0}, {0, 110}, {420, 130},
                                                  Rgb(90, 90, 110), "close", 52);
        WidgetKit::OnClick(close, &screen, &AppUpdateScreen::OnClose);
        screen.normal = &normal;

        // Required: only the way to the store.
        engine::SceneObject& force = WidgetKit::Card(canvas, "Force", {0, 0}, {920, 800});
        WidgetKit::Label(force, "Title", {0.5f, 1}, {0, -110}, {820, 120}, "update_title", 72,
                         WidgetKit::Ink);
        WidgetKit::Label(force, "Body", {0.5f, 0.5f}, {0, 60}, {800, 260}, "update_force_body", 46,
                         WidgetKit::Ink);
        // Title and Body occur in both cards, but the store buttons have names of their own, so a
        // lookup by name can tell them apart.
        engine::Button& forceStore = WidgetKit::Button(force, "ForceStore", {0.5f, 0}, {0, 130}, {640, 150},
                                                       WidgetKit::Go, "update_store", 56);
        WidgetKit::OnClick(forceStore, &screen, &AppUpdateScreen::OnStore);
        screen.force = &force;
    });
}

}  // namespace tovira::content
