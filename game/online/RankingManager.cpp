/*
 * Keeps the player's progress in step with a document database and fetches the score and boss
 * rankings. An operation claims isRunning, starts a routine, and StartMode runs one step, which
 * leaves its outcome in result and its log line in logString. Setup's first run signs in, loads
 * and merges the player's document and then saves; once loaded, it just saves. MarkNeedUpdate
 * flags progress to upload. The document steps check the signed-in id around their request, and
 * when it has changed, StartMode merges the device's progress into the new player's record. The
 * lists and player data are static, so they outlive the component.
 */
#include "game/online/RankingManager.h"

#include <climits>
#include <cstdint>
#include <utility>

#include "engine/app/Log.h"
#include "engine/routines/Await.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/core/SaveData.h"
#include "game/online/CloudManager.h"
#include "services/signin/SignIn.h"

namespace tovira {
namespace {

using services::DocumentDatabase;

const char* FieldOf(RankingManager::SortType sortType) {
    return sortType == RankingManager::SortType::Boss ? "boss" : "score";
}

int NowSeconds() { return static_cast<int>(engine::Time::RealTime()); }

// The coloured lines of a step: errors go to the console too.
void WriteLogString(const std::string& line) {
    if (line.rfind("#f00", 0) == 0)
        engine::Log::Warning(line);
    else
        engine::Log::Info(line);
}

}  // namespace

// Defined here: a nested record's defaults are not known inside its owner's class body.
RankingManager::UserData RankingManager::userData;
std::optional<RankingManager::UserData> RankingManager::customUserData;
std::optional<std::vector<RankingManager::UserData>> RankingManager::scoreRankingList;
std::optional<std::vector<RankingManager::UserData>> RankingManager::bossRankingList;

PlayerRecord RankingManager::DeviceRecord() {
    // Read from the saved data at each call and labelled with the current userId, so a save after
    // an id change goes up as the new player's.
    return PlayerRecord(userId, SaveData::UserName(), SaveData::HiScore(), SaveData::HiBoss(),
                        SaveData::Coin(), SaveData::ShipList());
}

// ---- Records and names ----

void RankingManager::MarkNeedUpdate() {
    isNeedUpdate = true;
    // The flag alone cannot tell a second change from the first. The serial lets Save notice one
    // made while its upload was under way.
    ++needUpdateSerial;
}

// Raises only the cloud-side copy in userData and does not mark an upload. A cache time of 0 makes
// the next LoadRanking query again.
void RankingManager::TakeVerified(int score, int boss) {
    if (score > userData.score) {
        userData.score = score;
        scoreRankingCacheTime = 0;
    }
    if (boss > userData.boss) {
        userData.boss = boss;
        bossRankingCacheTime = 0;
    }
}

bool RankingManager::UpdateScore(int score) {
    if (!SaveData::RaiseHiScore(score)) return false;
    MarkNeedUpdate();
    scoreRankingCacheTime = 0;
    return true;
}

bool RankingManager::UpdateBoss(int boss) {
    if (!SaveData::RaiseHiBoss(boss)) return false;
    MarkNeedUpdate();
    bossRankingCacheTime = 0;
    return true;
}

bool RankingManager::UpdateName(const std::string& name) {
    const std::string clean = PlayerRecord::CleanName(name);
    if (clean == SaveData::UserName()) return false;
    MarkNeedUpdate();
    SaveData::SetUserName(clean);
    if (scoreRankingList && userRankingIndex >= 0 &&
        userRankingIndex < static_cast<int>(scoreRankingList->size()))
        (*scoreRankingList)[static_cast<std::size_t>(userRankingIndex)].name = clean;
    return true;
}

void RankingManager::Logout() {
    if (!isLogin) return;
    services::SignIn::Instance().SignOut();
    isLogin = false;
    // Makes the next Setup sign in and load again instead of just saving.
    isLoaded = false;
    scoreRankingCacheTime = 0;
    bossRankingCacheTime = 0;
    engine::Log::Warning("RM:ログアウトしました");
}

// ---- Operations ----

bool RankingManager::CheckLoginAndRunning() {
    // Callers set isRunning themselves once this returns true, and they do so before starting the
    // routine, so a second request in the same frame is refused here.
    if (isRunning) {
        result = RESULT::BUSY_ERROR;
        engine::Log::Error("RM:Busy Error");
        return false;
    }
    if (!isLogin) {
        result = RESULT::LOGIN_ERROR;
        engine::Log::Error("RM:Login Error");
        return false;
    }
    return true;
}

void RankingManager::Setup(std::function<void()> settled) {
    // Tells OnDestroy that an operation of this component may hold isRunning, which must then be
    // released.
    startedOperation_ = true;
    StartRoutine(Startup(std::move(settled)));
}

void RankingManager::LoadUserData() {
    if (!CheckLoginAndRunning()) return;
    isRunning = true;
    startedOperation_ = true;
    StartRoutine(RunningWait(MODE::LOAD, SortType::Default));
}

void RankingManager::SaveUserData(std::optional<UserData> data) {
    if (!CheckLoginAndRunning()) return;
    isRunning = true;
    customUserData = std::move(data);
    StartRoutine(RunningWait(customUserData ? MODE::CUSTOM_SAVE : MODE::SAVE, SortType::Default));
}

void RankingManager::LoadRanking(SortType sortType) {
    if (sortType == SortType::Default) {
        engine::Log::Error("RM:a ranking needs a kind, score or boss");
        return;
    }
    const auto& list = sortType == SortType::Score ? scoreRankingList : bossRankingList;
    const int cacheTime = sortType == SortType::Score ? scoreRankingCacheTime : bossRankingCacheTime;
    // A fresh list answers at once, without a login or a busy check. With a RankingCacheTime of
    // 60, a list loaded at second 100 is reused through second 159.
    if (list && NowSeconds() < cacheTime) {
        result = RESULT::SUCCESS;
        return;
    }
    if (!CheckLoginAndRunning()) return;
    isRunning = true;
    startedOperation_ = true;
    StartRoutine(RunningWait(MODE::RANKING, sortType));
}

engine::Routine RankingManager::Startup(std::function<void()> settled) {
    co_await StartupSequence();
    // Runs however the sequence ended: done, failed or timed out.
    if (settled) settled();
}

engine::Routine RankingManager::StartupSequence() {
    isTimeOut = false;
    // Another operation first; on the real clock, so that a paused game cannot make it endless.
    if (isRunning) {
        const double giveUpAt = engine::Time::RealTime() + StartupWaitBudget;
        co_await engine::WaitUntil([giveUpAt] { return !isRunning || engine::Time::RealTime() >= giveUpAt; });
        isTimeOut = engine::Time::RealTime() >= giveUpAt;
        if (isTimeOut) co_return;
    }
    // From here on each way out has to clear isRunning, or later operations would be refused as
    // busy.
    isRunning = true;
    if (isLoaded) {
        co_await StartMode(MODE::SAVE, SortType::Default);
    } else {
        if (!CloudManager::IsInit()) {
            engine::Log::Error(
                "RM:the cloud check failed (the cloud services are not ready); the ranking waits for the "
                "next start");
            isRunning = false;
            co_return;
        }
        if (!isLogin) {
            co_await StartMode(MODE::LOGIN, SortType::Default);
            if (!isLogin) {
                isRunning = false;
                co_return;
            }
        }
        co_await StartMode(MODE::LOAD, SortType::Default);
        // Without the player's document the device's record must not replace it: a device
        // without progress would wipe the coins and ships kept in the cloud. The next start
        // loads again.
        if (IsFailure(result)) {
            isRunning = false;
            co_return;
        }
        // Does nothing unless the load left something to upload. If it fails, isNeedUpdate stays
        // set for a later save.
        co_await StartMode(MODE::SAVE, SortType::Default);
    }
    isLoaded = true;
    isRunning = false;
}

engine::Routine RankingManager::RunningWait(MODE mode, SortType sortType) {
    co_await StartMode(mode, sortType);
    isRunning = false;
}

engine::Routine RankingManager::StartMode(MODE mode, SortType sortType) {
    // A step that returns early sets no line, and the former step's must not be logged twice.
    logString.clear();
    switch (mode) {
        case MODE::LOGIN:
            co_await Login();
            break;
        case MODE::SAVE:
            co_await Save();
            break;
        case MODE::CUSTOM_SAVE:
            co_await CustomSave();
            break;
        case MODE::LOAD:
            co_await Load();
            break;
        case MODE::RANKING:
            co_await Ranking(sortType);
            break;
    }
    // The exchange clears the flag before the merge starts, so one id change causes one merge; the
    // steps inside may set it again.
    if (std::exchange(rejoined, false)) co_await MergeForNewPlayer(mode, sortType);
    engine::Log::Info("StartMode IsBusy end");
    if (!logString.empty()) WriteLogString(logString);
    if (IsFailure(result)) {
        isRunning = false;
        co_return;
    }
    if (mode == MODE::RANKING) {
        SetRankingNum(sortType);
        if (sortType == SortType::Score) co_await CountUserPlace();
    }
    engine::Log::Info("StartMode end");
}

bool RankingManager::CheckSuccess(bool succeeded, const std::string& error) {
    if (succeeded) {
        result = RESULT::SUCCESS;
        logString = "#0ffRM:Check SUCCESS";
        return true;
    }
    // result is left alone on failure, so each step stores its own error code before its request
    // and that code stands if the request fails.
    logString = "#f00RM:Check ERROR";
    if (!error.empty()) engine::Log::Warning("RM:" + error);
    return false;
}

// ---- A new player on the server ----

void RankingManager::FollowSignedInPlayer() {
    if (!isLogin) return;
    const std::string now = services::SignIn::Instance().CurrentUserId();
    if (now.empty() || now == userId) return;
    engine::Log::Info("RM:the server knows this game as " + now + " now (no longer " + userId +
                      "); the progress on this device becomes that player's");
    userId = now;
    userData.userId = now;
    rejoined = true;
    // The lists hold the former player's row; the next load brings the new one's.
    scoreRankingCacheTime = bossRankingCacheTime = 0;
    if (scoreRankingList) SetRankingNum(SortType::Score);
}

engine::Routine RankingManager::MergeForNewPlayer(MODE mode, SortType sortType) {
    // What a first sign-in does: the player's document (none, for a new sign-up) merged with
    // the device's progress, which then goes up as that player's. The step's own outcome
    // stays the caller's answer.
    const std::string stepLog = std::exchange(logString, {});
    // Load and Save overwrite both logString and result, so the step's own are put aside and
    // restored below.
    const RESULT stepResult = result;
    if (mode != MODE::LOAD) co_await Load();
    if (!IsFailure(result)) co_await Save();
    // Without the new player's document the next start runs the whole sequence again.
    if (IsFailure(result)) isLoaded = false;
    if (!logString.empty()) WriteLogString(logString);
    logString = stepLog;
    result = stepResult;
    // A list loaded for the former player lacks the new one's row.
    if (mode == MODE::RANKING && !IsFailure(result)) co_await Ranking(sortType);
}

// ---- Steps ----

engine::Routine RankingManager::Login() {
    engine::Log::Info("RM:Login...");
    result = RESULT::LOGIN_ERROR;
    auto& auth = services::SignIn::Instance();
    // A session that already exists is reused, so no second anonymous account is made.
    if (std::string current = auth.CurrentUserId(); !current.empty()) {
        isLogin = true;
        userId = current;
        logString = "#0ffRM:LOGINED : " + current;
        result = RESULT::SUCCESS;
        co_return;
    }
    const auto reply = co_await engine::Await<services::SignIn::Result>(
        [&auth](auto done) { auth.SignInAnonymously(std::move(done)); });
    // A reply without a user id counts as a failure even if it reports success. CheckSuccess
    // writes logString, so the login line has to come after it.
    if (CheckSuccess(reply.succeeded && !reply.userId.empty(), reply.error)) {
        userId = reply.userId;
        logString = "#0ffRM:NEW LOGIN : " + reply.userId;
        isLogin = true;
    }
}

engine::Routine RankingManager::Load() {
    engine::Log::Info("Load...");
    result = RESULT::ACCESS_ERROR;
    FollowSignedInPlayer();
    const auto reply = co_await engine::Await<DocumentDatabase::GetResult>([](auto done) {
        DocumentDatabase::Instance().Get(CollectionName, userId, DocumentDatabase::Source::Default,
                                         std::move(done));
    });
    // The id can change while the request is under way, so it is checked again before userId is
    // used below.
    FollowSignedInPlayer();
    if (!CheckSuccess(reply.succeeded, reply.error)) co_return;
    if (reply.document) {
        PlayerRecord cloud = PlayerRecord::FromDocument(*reply.document);
        cloud.userId = userId;
        MergeCloudRecord(std::move(cloud));
    } else {
        // With no document the device's whole record is owed to the cloud. NO_DATA is set after
        // CheckSuccess, which stored SUCCESS.
        MarkNeedUpdate();
        result = RESULT::NO_DATA;
        userData = DeviceRecord();
        logString = "#ff0RM:NO DATA : " + userId;
    }
}

engine::Routine RankingManager::Save() {
    // Leaves result as the step before set it, so a save with nothing to upload cannot hide that
    // outcome.
    if (!isNeedUpdate) co_return;
    engine::Log::Info("RM:Save...");
    result = RESULT::ACCESS_ERROR;
    FollowSignedInPlayer();
    // Taken just before the upload: if it is 4 here and a new best score makes it 5 before the
    // reply, the flag stays set and the newer record goes up with a later save.
    const std::uint64_t serial = needUpdateSerial;
    const auto reply = co_await engine::Await<DocumentDatabase::WriteResult>([](auto done) {
        DocumentDatabase::Instance().Replace(CollectionName, PlayerRecord::ToDocument(DeviceRecord()),
                                             std::move(done));
    });
    FollowSignedInPlayer();
    // A change made while the save was on its way is still to be uploaded.
    if (CheckSuccess(reply.succeeded, reply.error) && serial == needUpdateSerial) isNeedUpdate = false;
}

engine::Routine RankingManager::CustomSave() {
    engine::Log::Info("RM:CustomSave...");
    result = RESULT::ACCESS_ERROR;
    FollowSignedInPlayer();
    // A copy in this routine, so that a later change of customUserData does not reach this save.
    // The document goes up under the id in the data, holds no coins or ships, and leaves
    // isNeedUpdate untouched.
    const UserData data = customUserData.value_or(UserData{});
    services::Document document{
        data.userId,
        {{"name", data.name}, {"score", std::int64_t{data.score}}, {"boss", std::int64_t{data.boss}}}};
    const auto reply = co_await engine::Await<DocumentDatabase::WriteResult>([&document](auto done) {
        DocumentDatabase::Instance().Replace(CollectionName, document, std::move(done));
    });
    FollowSignedInPlayer();
    CheckSuccess(reply.succeeded, reply.error);
}

engine::Routine RankingManager::Ranking(SortType sortType) {
    engine::Log::Info("RM:Ranking...");
    result = RESULT::ACCESS_ERROR;
    FollowSignedInPlayer();
    const auto reply = co_await engine::Await<DocumentDatabase::QueryResult>([sortType](auto done) {
        DocumentDatabase::Instance().Query(CollectionName, {FieldOf(sortType), LoadRankCount},
                                           DocumentDatabase::Source::Default, std::move(done));
    });
    FollowSignedInPlayer();
    auto& list = sortType == SortType::Boss ? bossRankingList : scoreRankingList;
    // Emptied before the reply is checked, so a failed query shows no rows instead of outdated
    // ones.
    list = std::vector<UserData>{};
    if (!CheckSuccess(reply.succeeded, reply.error)) co_return;
    for (const auto& document : reply.documents) {
        UserData entry = PlayerRecord::EntryFromDocument(document);
        if ((sortType == SortType::Boss ? entry.boss : entry.score) != 0) list->push_back(std::move(entry));
    }
    // An empty answer is cached as well, so it is not asked for again until the cache time has
    // passed.
    if (list->empty()) {
        result = RESULT::NO_DATA;
        logString = "#ff0RM:NO DATA";
    }
    (sortType == SortType::Boss ? bossRankingCacheTime : scoreRankingCacheTime) =
        NowSeconds() + RankingCacheTime;
}

engine::Routine RankingManager::CountUserPlace() {
    userPlace = 0;
    const int score = SaveData::HiScore();
    // A count is needed just for a player with a score who is outside the loaded list; otherwise
    // userPlace stays 0.
    if (userRankingIndex >= 0 || score <= 0) co_return;
    const auto reply = co_await engine::Await<DocumentDatabase::CountResult>([score](auto done) {
        DocumentDatabase::Instance().CountAbove(CollectionName, "score", score,
                                                DocumentDatabase::Source::Default, std::move(done));
    });
    // With 41 players above, the place is 42. The upper bound keeps the conversion and the added 1
    // within int. A failed count is logged but does not change result.
    if (reply.succeeded && reply.count >= 0 && reply.count < INT_MAX)
        userPlace = static_cast<int>(reply.count) + 1;
    else if (!reply.succeeded)
        engine::Log::Warning("RM:the player's place could not be counted: " + reply.error);
}

// ---- Numbering and merge ----

void RankingManager::SetRankingNum(SortType sortType) {
    auto& list = sortType == SortType::Boss ? bossRankingList : scoreRankingList;
    if (!list) return;
    userRankingIndex = PlayerRecord::NumberRanking(*list, sortType, userId);
}

void RankingManager::MergeCloudRecord(PlayerRecord cloud) {
    const PlayerRecord::Merged merged = PlayerRecord::Merge(DeviceRecord(), std::move(cloud));
    userData = merged.cloud;
    if (merged.device.name != SaveData::UserName()) SaveData::SetUserName(merged.device.name);
    SaveData::RaiseHiScore(merged.device.score);
    SaveData::RaiseHiBoss(merged.device.boss);
    if (merged.adoptCloud) {
        SaveData::SetShipList(merged.device.ship);
        SaveData::SetCoin(merged.device.coin);
    }
    // The merge compared everything with the cloud, so its answer replaces whatever was flagged
    // before; MarkNeedUpdate also moves the serial on.
    isNeedUpdate = false;
    if (merged.needUpload) MarkNeedUpdate();
}

// ---- Lifetime ----

void RankingManager::OnDestroy() {
    // Its routines die with it; an operation they ran must not block the next one for ever.
    if (startedOperation_) isRunning = false;
}

void RankingManager::ResetState() {
    // Routines are stopped before the state is cleared; one resumed later would write its reply
    // into the fresh state.
    if (engine::Scene* scene = engine::Scene::Active())
        for (RankingManager* live : scene->FindAll<RankingManager>(true)) live->StopAllRoutines();
    isRunning = isLogin = isLoaded = isNeedUpdate = isTimeOut = rejoined = false;
    needUpdateSerial = 0;
    result = RESULT::SUCCESS;
    userId.clear();
    logString.clear();
    userData = {};
    customUserData.reset();
    scoreRankingList.reset();
    bossRankingList.reset();
    scoreRankingCacheTime = bossRankingCacheTime = 0;
    userRankingIndex = 0;
    userPlace = 0;
}

}  // namespace tovira
