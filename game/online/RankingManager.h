#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/routines/Routine.h"
#include "game/core/SingletonComponent.h"
#include "game/online/PlayerRecord.h"
#include "services/database/DocumentDatabase.h"

namespace tovira {

/// The online ranking: signs the player in anonymously, reads the player's document and merges
/// it with the saved data, uploads the record when it changed, and loads the shared ranking
/// lists. Every operation runs as a routine that awaits the services' replies; callers see
/// `IsRunning` and then read `Result`. Nothing in a play waits for it.
///
/// The state is process-wide (static), so every screen sees the same; the component only runs
/// the routines. The services come from `services::SignIn::Instance()` and
/// `services::DocumentDatabase::Instance()`, whose completions arrive on the main thread.
class RankingManager : public SingletonComponent<RankingManager> {
public:
    /// The step an operation runs.
    enum class MODE { LOGIN = 0, SAVE = 1, CUSTOM_SAVE = 2, LOAD = 3, RANKING = 4 };
    /// The outcome of the last step. `INIT_ERROR` and above are failures.
    enum class RESULT {
        SUCCESS = 0,
        NO_DATA = 1,
        BUSY_ERROR = 2,
        INIT_ERROR = 3,
        LOGIN_ERROR = 4,
        ACCESS_ERROR = 5
    };
    using SortType = PlayerRecord::SortType;
    /// A player's record, or an entry of a ranking list.
    using UserData = PlayerRecord;

    static constexpr const char* CollectionName = "Tovira";
    static constexpr int LoadRankCount = 1000;
    static constexpr int RankingCacheTime = 300;
    /// Seconds that `Setup` waits for a running operation before it gives up.
    static constexpr float StartupWaitBudget = 5.0f;
    static constexpr int MaxNameLength = PlayerRecord::MaxNameLength;

    /// Starts the start-up sequence: sign in, load and merge the player's document, upload it
    /// when needed; once loaded, only the upload. The title screen calls it each time it opens.
    /// `settled` runs when the sequence has ended, whatever its outcome (not if this component
    /// goes first).
    void Setup(std::function<void()> settled = {});
    /// Reads the player's document and merges it (after the guard).
    void LoadUserData();
    /// Uploads the saved data's record, or with `userData` only its name, score and boss
    /// (replacing the document, so its coins and ships are dropped).
    void SaveUserData(std::optional<UserData> userData = std::nullopt);
    /// Loads the score ranking, or answers at once from the list loaded in the last 300 s.
    void LoadScoreRanking() { LoadRanking(SortType::Score); }
    /// The same for either kind.
    void LoadRanking(SortType sortType);

    /// When `score` beats the saved best: saves it, marks the record for upload, makes the
    /// cached score ranking stale and returns true. Otherwise changes nothing.
    static bool UpdateScore(int score);
    /// The same for the most bosses sunk in one play.
    static bool UpdateBoss(int boss);
    /// What the verifier answered for one of the player's plays: the player's best shown
    /// (and the lists to load again) when it is above the one known.
    static void TakeVerified(int score, int boss);
    /// Stores a changed user name (cleaned: no control characters or characters outside the
    /// basic multilingual plane, at most `MaxNameLength` characters), marks it for upload and
    /// writes it into the player's entry of the loaded score ranking. False when unchanged.
    static bool UpdateName(const std::string& name);
    /// Signs out: the next `Setup` signs in and loads again.
    static void Logout();

    static bool IsRunning() { return isRunning; }
    static bool IsLogin() { return isLogin; }
    static bool IsLoaded() { return isLoaded; }
    static bool IsNeedUpdate() { return isNeedUpdate; }
    static bool IsTimeOut() { return isTimeOut; }
    static RESULT Result() { return result; }
    static const std::string& UserId() { return userId; }
    static const std::string& LogString() { return logString; }
    /// The player's record as last read from the cloud, or made from the device.
    static const UserData& PlayerData() { return userData; }
    static const std::optional<UserData>& CustomUserData() { return customUserData; }

    /// The last loaded list of each kind, best first; empty until loaded.
    static const std::optional<std::vector<UserData>>& ScoreRankingList() { return scoreRankingList; }
    static const std::optional<std::vector<UserData>>& BossRankingList() { return bossRankingList; }
    /// Index of the player's entry in the last numbered list, -1 when not in it.
    static int UserRankingIndex() { return userRankingIndex; }
    /// The player's place counted among all documents when the player is not in the loaded
    /// score list (documents with a higher score, plus one); 0 when not known.
    static int UserPlace() { return userPlace; }
    /// Whole seconds since start until which each list is fresh; 0 means stale.
    static int ScoreRankingCacheTime() { return scoreRankingCacheTime; }
    static int BossRankingCacheTime() { return bossRankingCacheTime; }

    /// The process-wide state back to its start (tests); the live manager's operations stop, so
    /// that replies still on their way change nothing.
    static void ResetState();

protected:
    void OnDestroy() override;

private:
    engine::Routine Startup(std::function<void()> settled);
    engine::Routine StartupSequence();
    engine::Routine RunningWait(MODE mode, SortType sortType);
    engine::Routine StartMode(MODE mode, SortType sortType);
    engine::Routine CountUserPlace();
    // The steps: each sends its request and awaits the reply.
    engine::Routine Login();
    engine::Routine Load();
    engine::Routine Save();
    engine::Routine CustomSave();
    engine::Routine Ranking(SortType sortType);
    static void SetRankingNum(SortType sortType);
    static bool CheckLoginAndRunning();
    static bool CheckSuccess(bool succeeded, const std::string& error);
    /// Takes the cloud's record of the player into the device's saved data.
    static void MergeCloudRecord(PlayerRecord cloud);
    /// The sign-in may name another player than `userId` after a reply: the server forgot
    /// this game's token and signed it up anew. Takes that player at once.
    static void FollowSignedInPlayer();
    engine::Routine MergeForNewPlayer(MODE mode, SortType sortType);
    static bool IsFailure(RESULT r) {
        return r == RESULT::INIT_ERROR || r == RESULT::LOGIN_ERROR || r == RESULT::ACCESS_ERROR;
    }
    static void MarkNeedUpdate();
    /// The player's record from the saved data, as the save step writes it.
    static PlayerRecord DeviceRecord();

    static inline bool isRunning = false;
    static inline bool isLogin = false;
    static inline bool isLoaded = false;
    static inline bool isNeedUpdate = false;
    // Counts the changes that set `isNeedUpdate`, so that a save acknowledged after a newer
    // change does not clear the mark for that change.
    static inline std::uint64_t needUpdateSerial = 0;
    static inline bool isTimeOut = false;
    // A new player was taken during the running step; its merge follows the step.
    static inline bool rejoined = false;
    static inline RESULT result = RESULT::SUCCESS;
    static inline std::string userId;
    static inline std::string logString;
    static UserData userData;
    static std::optional<UserData> customUserData;
    static std::optional<std::vector<UserData>> scoreRankingList;
    static std::optional<std::vector<UserData>> bossRankingList;
    static inline int scoreRankingCacheTime = 0;
    static inline int bossRankingCacheTime = 0;
    static inline int userRankingIndex = 0;
    static inline int userPlace = 0;

    bool startedOperation_ = false;
};

}  // namespace tovira
