/*
 * Puts the play's current values and some saved ones into fields for testers and takes edits of a
 * few back. Fill loads everything once at the start; after that each number handler parses its own
 * field, stores the value if it is acceptable and writes the stored value back, so a refused entry
 * disappears. The remaining number fields are filled here but not read back. Leaving, by OnExit or
 * the Back key, switches to the logo screen, and the start-up runs from there.
 */
#include "game/screens/DebugScreen.h"

#include <charconv>
#include <limits>

#include "engine/input/Input.h"
#include "game/core/GameConst.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/presentation/SoundManager.h"
#include "game/screens/ScreenManager.h"

namespace tovira {
namespace {

// Without a precision, std::to_chars gives the shortest text that reads back as the same float:
// 0.1f becomes "0.1". Such a text fits well within 32 characters.
std::string Number(float value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

void Show(const engine::Ref<engine::InputField>& field, const std::string& text) {
    if (auto* f = field.Get()) f->SetText(text);
}

}  // namespace

// std::from_chars takes no leading plus, hence the one skipped by hand: "+12" gives 12. "12a"
// stops before the end and "3000000000" overflows an int, so both give nothing, as do an empty
// text and a lone plus.
std::optional<int> DebugScreen::ParseNumber(const std::string& text) {
    int value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;  // as a decimal number may be written
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return value;
}

void DebugScreen::OnStart() {
    StartRoutine(BackKey());
    Fill();
}

void DebugScreen::Fill() {
    Show(randomSeedInput, std::to_string(GameData::RandomSeed));
    Show(playerSpeedInput, Number(GameData::PlayerMaxSpeed));
    Show(enemySpeedInput, Number(GameData::EnemyMaxSpeed));
    if (auto* t = enemyRockAttackMode.Get()) t->SetIsOn(GameData::EnemyRockAttack, false);
    Show(bombSpeedInput, Number(GameData::BombSpeed));
    Show(playerSuperBombCountInput, std::to_string(GameData::SuperBombItemCount));
    // Bounded by both lists, so fields and intervals may differ in number.
    for (std::size_t i = 0; i < enemyBombIntervalInput.size() && i < GameData::EnemyBombInterval.size(); ++i)
        Show(enemyBombIntervalInput[i], Number(GameData::EnemyBombInterval[i]));
    for (std::size_t i = 0; i < shipLevelInput.size(); ++i)
        Show(shipLevelInput[i], std::to_string(SaveData::Ship(static_cast<int>(i))));
    Show(coinInput, std::to_string(SaveData::Coin()));
    Show(getcoinInput, std::to_string(GameData::Coin()));
    Show(plusHeartInput, std::to_string(GameData::HeartItemCount));
    Show(superCannonInput, std::to_string(GameData::SuperBombItemCount));
    Show(hiscoreInput, std::to_string(SaveData::HiScore()));
    if (auto* d = language.Get()) {
        d->options.clear();
        // The first entry stays selected when the current language is not in the list.
        int selected = 0;
        for (std::size_t i = 0; i < languages.size(); ++i) {
            d->options.push_back({engine::LanguageName(languages[i]), nullptr});
            if (languages[i] == GameData::Language) selected = static_cast<int>(i);
        }
        d->SetValue(selected, false);
        d->RefreshShownValue();
    }
    Show(currentVersionInput, SaveData::DebugCurrentVersion());
    if (auto* t = requireForceUpdate.Get()) t->SetIsOn(SaveData::DebugRequireForceUpdate(), false);
    if (auto* t = remoteConfigVersion.Get()) t->text = SaveData::RemoteConfigCurrentVersion();
    if (auto* t = appUpdateOffVersion.Get()) t->text = SaveData::AppUpdateNotificationOffVersion();
    if (auto* t = reminders.Get()) t->SetIsOn(SaveData::ReminderEnable(), false);
}

void DebugScreen::OnCoinInput() {
    if (auto value = ParseNumber(coinInput ? coinInput->GetText() : ""); value && *value >= 0)
        SaveData::SetCoin(*value);
    // Both fields are read back from the stored values, whether or not the entry was taken.
    Show(coinInput, std::to_string(SaveData::Coin()));
    Show(getcoinInput, std::to_string(GameData::Coin()));
}

void DebugScreen::OnGetCoinInput() {
    // The coins counted into the title's total next time: never more than are held.
    if (auto value = ParseNumber(getcoinInput ? getcoinInput->GetText() : ""); value && *value >= 0)
        GameData::SetCoin(*value);
    Show(getcoinInput, std::to_string(GameData::Coin()));
}

void DebugScreen::OnPlusHeartInput() {
    // More hearts than PlayerMaxHp are cut to that limit, and the field then shows the cut number;
    // a negative or unreadable entry changes nothing.
    if (auto value = ParseNumber(plusHeartInput ? plusHeartInput->GetText() : ""); value && *value >= 0)
        GameData::HeartItemCount = std::min(*value, GameConst::PlayerMaxHp);
    Show(plusHeartInput, std::to_string(GameData::HeartItemCount));
}

void DebugScreen::OnSuperCannonInput() {
    // Zero is accepted, and unlike the hearts this count has no upper limit here.
    if (auto value = ParseNumber(superCannonInput ? superCannonInput->GetText() : ""); value && *value >= 0)
        GameData::SuperBombItemCount = *value;
    Show(superCannonInput, std::to_string(GameData::SuperBombItemCount));
}

void DebugScreen::OnHiScoreInput() {
    if (auto value = ParseNumber(hiscoreInput ? hiscoreInput->GetText() : ""); value && *value >= 0)
        SaveData::SetHiScore(*value);
    Show(hiscoreInput, std::to_string(SaveData::HiScore()));
}

void DebugScreen::OnRemindersToggle() {
    if (auto* t = reminders.Get()) SaveData::SetReminderEnable(t->IsOn());
}

void DebugScreen::OnExit() {
    // The flag is not cleared again, so a button press and Back together cause one click and one
    // switch.
    if (isLeaving) return;
    isLeaving = true;
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySe(SoundManager::Sound::Click, 1.0f);
    if (ScreenManager* manager = ScreenManager::Instance()) manager->SwitchTo(ScreenManager::ScreenNum::Logo);
}

// Looks once a frame and ends after the first press, since OnExit leaves the screen.
engine::Routine DebugScreen::BackKey() {
    while (!engine::Input::BackPressed()) co_await engine::NextFrame();
    OnExit();
}

}  // namespace tovira
