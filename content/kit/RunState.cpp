/*
 * Puts the game's static state back class by class, then applies the coming run's settings. The
 * resets go first because the settings write into some of the same classes, GameData,
 * TitleScreen's switch and the random numbers among them.
 */
#include "content/kit/RunState.h"

#include "game/core/BackKey.h"
#include "game/core/GameData.h"
#include "game/core/PlayStats.h"
#include "game/core/SaveData.h"
#include "game/core/Utility.h"
#include "game/online/CloudManager.h"
#include "game/online/LocalPushNotification.h"
#include "game/online/RankingManager.h"
#include "game/presentation/LocalizeManager.h"
#include "game/screens/DialogBase.h"
#include "game/screens/TitleScreen.h"

namespace tovira::content {

void ResetRunState(const RunSettings& settings) {
    GameData::Reset();
    PlayStats::Reset();
    SaveData::ForgetWarnings();
    LocalizeManager::Reset();
    CloudManager::Reset();
    RankingManager::ResetState();
    DialogBase::ForgetAll();
    BackKey::Forget();
    TitleScreen::showDebugButton = settings.debugButton;
    LocalPushNotification::ResetForRun(settings.noReminders);
    if (settings.seed) {
        GameData::RandomSeed = *settings.seed;
        // Going through uint32 keeps a negative seed from being sign-extended: -1 becomes
        // 4294967295, not 2^64 - 1.
        Utility::Seed(static_cast<std::uint64_t>(static_cast<std::uint32_t>(*settings.seed)));
        GameData::FixedPlayRandomSeed =
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(*settings.seed));
    } else {
        // An earlier run in the same process may have seeded the generator, so an unseeded run has
        // to undo that.
        Utility::Unseed();
    }
}

}  // namespace tovira::content
