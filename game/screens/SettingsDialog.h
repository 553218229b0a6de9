#pragma once

#include <optional>
#include <vector>

#include "engine/app/SystemLanguage.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"
#include "game/screens/DialogBase.h"
#include "game/screens/ToggleButton.h"

namespace tovira {

/// The player's settings, opened from the title: music, sound effects, reminders, the
/// language (the system's or one of the eight), full screen and reduced motion. Each change
/// is saved and takes effect at once; the texts of the open screen change with the language.
class SettingsDialog : public DialogBase {
public:
    engine::Ref<ToggleButton> music;
    engine::Ref<ToggleButton> effects;
    engine::Ref<ToggleButton> reminders;
    engine::Ref<ToggleButton> fullscreen;
    engine::Ref<ToggleButton> reducedMotion;
    /// The row of the full-screen switch, hidden where the window cannot change (headless).
    engine::Ref<engine::SceneObject> fullscreenRow;
    /// The chosen language, in its own words.
    engine::Ref<engine::Text> languageValue;

    /// The choices in the order the language button steps through: the system's first.
    static const std::vector<std::optional<engine::SystemLanguage>>& LanguageChoices();
    /// A language's name as its speakers write it ("日本語", "Español").
    static std::string NativeName(engine::SystemLanguage language);

    /// Shows the saved choices on the switches.
    void Fill();
    /// Moves the language choice `step` places along the list (wrapping), saves it and
    /// relabels the screen.
    void OnLanguage(int step);

    void Open(Action onSelect, Action onClose) override;
    using DialogBase::Open;

private:
    void ShowLanguage();
};

}  // namespace tovira
