/*
 * Builds the settings dialog under the given canvas and returns it hidden. Switch makes one
 * captioned row with a toggle, and Build stores the toggles in the SettingsDialog component, which
 * works on them from then on. The language row is put together by hand from two arrows and a value
 * text, with the arrows calling back into the dialog. Rows are placed by hand from the card's
 * centre, so adding one means moving its neighbours.
 */
#include "content/screens/SettingsDialogTemplate.h"

#include <string>

#include "content/kit/UiKit.h"
#include "content/kit/WidgetKit.h"
#include "engine/ui/CanvasGroup.h"
#include "game/screens/SettingsDialog.h"
#include "game/screens/ToggleButton.h"

namespace tovira::content {
namespace {

using engine::Color;
using engine::Rgb;
using engine::Text;
using glm::vec2;

constexpr vec2 Top{0.5f, 1}, Centre{0.5f, 0.5f}, Bottom{0.5f, 0};
constexpr float RowLabelX = -190.0f;
constexpr float ControlX = 250.0f;

// A caption on the left of a row.
void Caption(engine::SceneObject& row, const char* key) {
    WidgetKit::Label(row, "Caption", Centre, {RowLabelX, 0}, {460, 110}, key, 48, WidgetKit::Ink,
                     Text::Alignment::MiddleLeft);
}

// Here y counts upwards from the card's centre. The rows are 130 high and Build sets them 150
// apart, from 420 down to -330, which leaves 20 between neighbours.
engine::SceneObject& Row(engine::SceneObject& card, const std::string& name, float y) {
    return UiKit::Rect(card, name, Centre, {0, y}, {860, 130});
}

// A switch on the right of a row: a green "on" or a grey "off" pill.
ToggleButton& Switch(engine::SceneObject& card, const std::string& name, const char* caption, float y) {
    engine::SceneObject& row = Row(card, name + "Row", y);
    Caption(row, caption);
    // The button itself is fully transparent and serves as the press area; what the player sees
    // are the two pills laid over it.
    engine::Button& button =
        WidgetKit::Button(row, name, Centre, {ControlX, 0}, {260, 110}, Color(1, 1, 1, 0), "", 48);
    auto& toggle = button.Owner().AddComponent<ToggleButton>();
    engine::SceneObject& on = UiKit::Rect(button.Owner(), "On", Centre, {0, 0}, {250, 100});
    UiKit::AddPanel(on, WidgetKit::Go, 50.0f);
    WidgetKit::Label(on, "Text", Centre, {0, 0}, {240, 100}, "settings_on", 46, engine::colors::White);
    engine::SceneObject& off = UiKit::Rect(button.Owner(), "Off", Centre, {0, 0}, {250, 100});
    UiKit::AddPanel(off, Rgb(120, 124, 140), 50.0f);
    WidgetKit::Label(off, "Text", Centre, {0, 0}, {240, 100}, "settings_off", 46, engine::colors::White);
    // Both pills lie on the same spot, so the toggle needs each of them to show one and hide the
    // other.
    toggle.onObject = &on;
    toggle.offObject = &off;
    return toggle;
}

}  // namespace

SettingsDialog& SettingsDialogTemplate::Build(engine::SceneObject& canvas) {
    engine::SceneObject& root = UiKit::Stretch(canvas, "SettingsDialog");
    root.AddComponent<engine::CanvasGroup>();
    // Made before the card, so that it stacks behind the card and dims only what lies further
    // back.
    WidgetKit::Shield(root, "Backdrop", Color(0.02f, 0.04f, 0.12f, 0.6f));
    auto& dialog = root.AddComponent<SettingsDialog>();
    engine::SceneObject& card = WidgetKit::Card(root, "Card", {0, 0}, {940, 1360});
    WidgetKit::Label(card, "Title", Top, {0, -100}, {840, 120}, "settings_title", 80, WidgetKit::Ink);

    dialog.music = &Switch(card, "MusicSwitch", "settings_music", 420);
    dialog.effects = &Switch(card, "EffectsSwitch", "settings_effects", 270);
    dialog.reminders = &Switch(card, "RemindersSwitch", "settings_reminders", 120);

    engine::SceneObject& language = Row(card, "LanguageRow", -30);
    Caption(language, "settings_language");
    engine::Button& previous =
        WidgetKit::Button(language, "LanguagePrevious", Centre, {-20, 0}, {90, 100}, WidgetKit::Sea, "", 48);
    UiKit::AddText(UiKit::Rect(previous.Owner(), "Mark", Centre, {0, 0}, {80, 90}), "◀", 48,
                   engine::colors::White);
    engine::Button& next =
        WidgetKit::Button(language, "LanguageNext", Centre, {400, 0}, {90, 100}, WidgetKit::Sea, "", 48);
    UiKit::AddText(UiKit::Rect(next.Owner(), "Mark", Centre, {0, 0}, {80, 90}), "▶", 48,
                   engine::colors::White);
    // Centred between the arrows: they stand at -20 and 400, and their middle is 190. Moving one
    // arrow means moving this too.
    engine::SceneObject& value = UiKit::Rect(language, "LanguageValue", Centre, {190, 0}, {320, 110});
    dialog.languageValue = &UiKit::AddText(value, "", 34, WidgetKit::Ink);
    dialog.languageValue->outline = 0.0f;
    // Both arrows share this reference and differ only in the step they pass, -1 for the previous
    // language and 1 for the next.
    engine::Ref<SettingsDialog> self(&dialog);
    previous.onClick.AddListener([self] {
        if (SettingsDialog* d = self.Get()) d->OnLanguage(-1);
    });
    next.onClick.AddListener([self] {
        if (SettingsDialog* d = self.Get()) d->OnLanguage(1);
    });

    dialog.fullscreen = &Switch(card, "FullscreenSwitch", "settings_fullscreen", -180);
    // The toggle sits on the button and the button's parent is the row, so this climbs one level.
    // Hiding the row takes the caption along with the switch.
    dialog.fullscreenRow = &dialog.fullscreen->Owner().GetTransform().Parent()->Owner();
    dialog.reducedMotion = &Switch(card, "ReducedMotionSwitch", "settings_reduced_motion", -330);

    engine::Button& close =
        WidgetKit::Button(card, "SettingsClose", Bottom, {0, 110}, {400, 130}, Rgb(90, 90, 110), "close", 52);
    // OnClose belongs to DialogBase, so the pointer is cast to make the target and the method name
    // the same class.
    WidgetKit::OnClick(close, static_cast<DialogBase*>(&dialog), &DialogBase::OnClose);
    // Hidden only after the parts are built and wired, so opening the dialog needs no more than
    // activating its root.
    root.SetActive(false);
    return dialog;
}

}  // namespace tovira::content
