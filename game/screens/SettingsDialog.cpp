/*
 * Shows the current settings as toggles and a language line, and applies each change at once, with
 * no step to confirm or undo it. Opening fills the widgets before the base class shows the dialog,
 * so they start from the values in force. The language's place in the list is not stored but
 * worked out from the saved code whenever it is needed.
 */
#include "game/screens/SettingsDialog.h"

#include "engine/app/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/presentation/LocalizeManager.h"
#include "game/presentation/LocalizeText.h"
#include "game/presentation/SoundManager.h"

namespace tovira {
namespace {

using engine::SystemLanguage;

void Click() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySe(SoundManager::Sound::Click, 1.0f);
}

// The index of the saved choice in the list; the system's when it names none of them.
std::size_t ChoiceIndex() {
    const std::string code = SaveData::Language();
    const auto& choices = SettingsDialog::LanguageChoices();
    // Starts at 1 because entry 0 holds no language to dereference. A saved code for Korean gives
    // 5.
    for (std::size_t i = 1; i < choices.size(); ++i)
        if (engine::LanguageCode(*choices[i]) == code) return i;
    return 0;
}

}  // namespace

const std::vector<std::optional<SystemLanguage>>& SettingsDialog::LanguageChoices() {
    // Built once, so the returned reference stays valid. The entry without a language must stay
    // first, since index 0 is treated as the system's choice; a language added after it also needs
    // a case in NativeName to be shown by its own name.
    static const std::vector<std::optional<SystemLanguage>> choices{
        std::nullopt,
        SystemLanguage::Japanese,
        SystemLanguage::English,
        SystemLanguage::ChineseSimplified,
        SystemLanguage::ChineseTraditional,
        SystemLanguage::Korean,
        SystemLanguage::Indonesian,
        SystemLanguage::Portuguese,
        SystemLanguage::Spanish,
    };
    return choices;
}

std::string SettingsDialog::NativeName(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Japanese:
            return "日本語";
        case SystemLanguage::English:
            return "English";
        case SystemLanguage::ChineseSimplified:
            return "简体中文";
        case SystemLanguage::ChineseTraditional:
            return "繁體中文";
        case SystemLanguage::Korean:
            return "한국어";
        case SystemLanguage::Indonesian:
            return "Bahasa Indonesia";
        case SystemLanguage::Portuguese:
            return "Português";
        case SystemLanguage::Spanish:
            return "Español";
        // Reached for a language outside the list, which the system's choice may resolve to.
        default:
            return engine::LanguageName(language);
    }
}

void SettingsDialog::Open(Action onSelect, Action onClose) {
    Fill();
    DialogBase::Open(std::move(onSelect), std::move(onClose));
}

void SettingsDialog::Fill() {
    // Sets up one toggle, or nothing when the scene has none. The change is captured by value, as
    // it runs long after Fill has returned.
    auto connect = [](engine::Ref<ToggleButton>& toggle, bool on, std::function<void(bool)> change) {
        if (ToggleButton* t = toggle.Get())
            t->Init(on, [change](bool value) {
                // The click is asked for before the change, so the effects toggle's own click is
                // requested under the setting that held until then.
                Click();
                change(value);
            });
    };
    connect(music, SaveData::BgmEnable(), [](bool on) {
        // With a sound manager the choice goes through it alone; the save data is written directly
        // only when there is none.
        if (SoundManager* sm = SoundManager::Instance())
            sm->SetBgm(on);
        else
            SaveData::SetBgmEnable(on);
    });
    connect(effects, SaveData::SeEnable(), [](bool on) { SaveData::SetSeEnable(on); });
    connect(reminders, SaveData::ReminderEnable(), [](bool on) { SaveData::SetReminderEnable(on); });
    connect(reducedMotion, SaveData::ReducedMotion(), [](bool on) { SaveData::SetReducedMotion(on); });
    const bool canSwitch = engine::Application::CanSwitchFullscreen();
    if (engine::SceneObject* row = fullscreenRow.Get()) row->SetActive(canSwitch);
    // The starting value is the window's actual state, not a saved one. The toggle is set up even
    // while its row is hidden.
    connect(fullscreen, engine::Application::IsFullscreen(),
            [](bool on) { engine::Application::SetFullscreen(on); });
    ShowLanguage();
}

void SettingsDialog::OnLanguage(int step) {
    Click();
    const auto& choices = LanguageChoices();
    const auto n = static_cast<long>(choices.size());
    // Wraps at both ends with nine choices. From 0 a step of -1 leaves -1 after the first
    // remainder, as C++ keeps the sign; adding 9 gives 8, Spanish. From 8 a step of +1 gives 0,
    // the system's choice.
    const auto next = static_cast<std::size_t>(((static_cast<long>(ChoiceIndex()) + step) % n + n) % n);
    // Saved first, because ShowLanguage finds the choice again through the save data.
    SaveData::SetLanguage(next == 0 ? "" : engine::LanguageCode(*choices[next]));
    GameData::Language = LocalizeManager::ChosenLanguage();
    // Every label of the scene reads its text and font anew.
    for (LocalizeText* text : GetScene().FindAll<LocalizeText>()) text->TextUpdate();
    // Comes after the language has changed, since the label of the system's choice is itself
    // localised.
    ShowLanguage();
}

void SettingsDialog::ShowLanguage() {
    engine::Text* t = languageValue.Get();
    if (!t) return;
    const std::size_t i = ChoiceIndex();
    // The system's choice also names the language it resolves to, so with Korean in use the line
    // ends in "(한국어)".
    t->text = i == 0 ? LocalizeManager::Text("settings_language_system") + " (" +
                           NativeName(LocalizeManager::ChosenLanguage()) + ")"
                     : NativeName(*LanguageChoices()[i]);
}

}  // namespace tovira
