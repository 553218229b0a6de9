#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/app/SystemLanguage.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/screens/ScreenBase.h"

namespace tovira {

/// For testers: the play's tunable values and some saved values in fields, a few of which can
/// be changed (the coins, the coins to count in, the items, the best score), the reminders
/// switch, and a log console. Leaving it runs the start-up again.
class DebugScreen : public ScreenBase {
public:
    engine::Ref<engine::InputField> randomSeedInput;
    engine::Ref<engine::InputField> playerSpeedInput;
    engine::Ref<engine::InputField> enemySpeedInput;
    engine::Ref<engine::Toggle> enemyRockAttackMode;
    engine::Ref<engine::InputField> bombSpeedInput;
    engine::Ref<engine::InputField> playerSuperBombCountInput;
    std::vector<engine::Ref<engine::InputField>> enemyBombIntervalInput;
    std::vector<engine::Ref<engine::InputField>> shipLevelInput;
    engine::Ref<engine::InputField> coinInput;
    engine::Ref<engine::InputField> getcoinInput;
    engine::Ref<engine::InputField> plusHeartInput;
    engine::Ref<engine::InputField> superCannonInput;
    engine::Ref<engine::InputField> hiscoreInput;
    engine::Ref<engine::Dropdown> language;
    std::vector<engine::SystemLanguage> languages;
    engine::Ref<engine::InputField> currentVersionInput;
    engine::Ref<engine::Toggle> requireForceUpdate;
    engine::Ref<engine::Text> remoteConfigVersion;
    engine::Ref<engine::Text> appUpdateOffVersion;
    engine::Ref<engine::Toggle> reminders;

    void OnCoinInput();
    void OnGetCoinInput();
    void OnPlusHeartInput();
    void OnSuperCannonInput();
    void OnHiScoreInput();
    void OnRemindersToggle();

    /// Plays the click and runs the start-up again (once, however often it is asked).
    void OnExit() override;

    /// A decimal 32-bit integer and nothing else, or nothing.
    static std::optional<int> ParseNumber(const std::string& text);

protected:
    void OnStart() override;

private:
    engine::Routine BackKey();
    void Fill();
    bool isLeaving = false;
};

}  // namespace tovira
