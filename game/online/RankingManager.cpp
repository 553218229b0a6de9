/*
 * Runs the online ranking as routines that each drive one or more steps against the sign-in and
 * database services. Two flags carry the control flow: `isRunning` covers a whole operation and
 * keeps a second one out, while `isBusy` covers a single request and is cleared by its completion,
 * which `StartMode` waits for frame by frame. Changes to the saved data raise `isNeedUpdate`, and
 * the save step uploads when it is set. Loading merges the cloud document into the saved data
 * before anything is uploaded, so the order login, load, save matters.
 */
#include "game/online/RankingManager.h"

#include <charconv>
#include <climits>

#include "engine/app/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/Utf8.h"
#include "game/core/GameConst.h"
#include "game/core/SaveData.h"
#include "game/online/CloudManager.h"
#include "services/signin/SignIn.h"

namespace tovira {
namespace {

using services::DocumentDatabase;

std::string ShipField(int index) { return "ship" + std::to_string(index); }

const char* FieldOf(RankingManager::SortType sortType) {
    return sortType == RankingManager::SortType::Boss ? "boss" : "score";
}

int ValueOf(const RankingManager::UserData& entry, RankingManager::SortType sortType) {
    return sortType == RankingManager::SortType::Boss ? entry.boss : entry.score;
}

// Whole seconds, in the same unit as the cache times it is compared with and added to.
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

// ---- Reading documents ----

std::string RankingManager::ReadText(const services::Document& document, const std::string& field) {
    const auto found = document.fields.find(field);
    if (found == document.fields.end()) return "";
    // A field that holds no text is taken as a 64-bit integer and written out in decimal, so
    // `ReadInt` treats 1200 and "1200" alike.
    if (const auto* text = std::get_if<std::string>(&found->second)) return *text;
    return std::to_string(std::get<std::int64_t>(found->second));
}

int RankingManager::ReadInt(const services::Document& document, const std::string& field) {
    const std::string text = ReadText(document, field);
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text has to be consumed: "12a" stops at the letter and reads 0, as do an empty
    // text and 3000000000, which does not fit an int.
    return error == std::errc() && stop == end ? value : 0;
}

RankingManager::UserData RankingManager::EntryFromDocument(const services::Document& document) {
    return UserData(document.id, ReadText(document, "name"), ReadInt(document, "score"),
                    ReadInt(document, "boss"), 0, {});
}

std::string RankingManager::CleanName(const std::string& name) {
    std::u32string kept;
    for (char32_t c : engine::Utf8::Decode(name)) {
        // Control characters would break the rows and lines the name is shown in; characters
        // outside the basic plane (emoji) are refused as the name field refuses them.
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c > 0xffff || (c >= 0xd800 && c <= 0xdfff))
            continue;
        // Checked after the filter, so dropped characters do not use up the limit. It counts code
        // points, not bytes: twelve kana are kept although they take 36 bytes in UTF-8.
        if (kept.size() >= static_cast<std::size_t>(MaxNameLength)) break;
        kept += c;
    }
    return engine::Utf8::Encode(kept);
}

// The signed-in user's id names the document, so `userId` must be set before this is called. The
// explicit `std::int64_t` picks the integer kind of field, which `ReadText` expects for numbers.
services::Document RankingManager::DeviceDocument() {
    services::Document document{userId,
                                {{"name", SaveData::UserName()},
                                 {"score", std::int64_t{SaveData::HiScore()}},
                                 {"boss", std::int64_t{SaveData::HiBoss()}},
                                 {"coin", std::int64_t{SaveData::Coin()}}}};
    const auto ships = SaveData::ShipList();
    for (int i = 0; i < GameConst::UserShipMax; ++i)
        document.fields[ShipField(i)] = std::int64_t{ships[static_cast<std::size_t>(i)]};
    return document;
}

// ---- Records and names ----

void RankingManager::MarkNeedUpdate() {
    isNeedUpdate = true;
    // Raised even when the mark is already set: `Save` compares this number with the one it
    // captured to notice a change made in between.
    ++needUpdateSerial;
}

bool RankingManager::UpdateScore(int score) {
    if (!SaveData::RaiseHiScore(score)) return false;
    MarkNeedUpdate();
    // Zero makes the list stale without discarding it; screens can go on showing the old entries
    // until the next load replaces them.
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
    const std::string clean = CleanName(name);
    // The cleaned name is compared, so an input that differs from the saved name just by dropped
    // characters counts as unchanged and causes no upload.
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
    // Clearing this matters as much as `isLogin`: while it is set, `Startup` goes straight to the
    // save step, and the next sign-in would upload without loading and merging the player's
    // document first.
    isLoaded = false;
    scoreRankingCacheTime = 0;
    bossRankingCacheTime = 0;
    engine::Log::Warning("RM:ログアウトしました");
}

// ---- Operations ----

bool RankingManager::CheckLoginAndRunning() {
    // Tested before the login state, so a call made during an operation reports `BUSY_ERROR` even
    // when nobody is signed in yet.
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

// Skips the guard the other operations use, because `Startup` itself waits for a running operation
// and signs in when needed.
void RankingManager::Setup() {
    startedOperation_ = true;
    StartRoutine(Startup());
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
    // Kept in the shared state because `CustomSave` takes no arguments and runs later, from the
    // routine. The mode below is chosen from this member, since the parameter has been moved from.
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
    // Comes before the guard, so a fresh list is answered even while signed out or during another
    // operation. A list loaded at second 100 is fresh until 400: a call at 399 returns at once,
    // one at 400 queries again.
    if (list && NowSeconds() < cacheTime) {
        result = RESULT::SUCCESS;
        return;
    }
    if (!CheckLoginAndRunning()) return;
    isRunning = true;
    startedOperation_ = true;
    StartRoutine(RunningWait(MODE::RANKING, sortType));
}

engine::Routine RankingManager::Startup() {
    isTimeOut = false;
    // Real frame time, so that a paused clock cannot make the wait endless.
    float budget = StartupWaitBudget;
    while (isRunning) {
        co_await engine::NextFrame();
        budget -= engine::Time::RealFrameTime();
        if (budget <= 0.0f) {
            isTimeOut = true;
            break;
        }
    }
    // `isRunning` still belongs to the operation that was waited for, so giving up must leave it
    // set.
    if (isTimeOut) co_return;
    isRunning = true;
    // The merge was done earlier in this sign-in, so uploading is enough; `Save` returns at once
    // when nothing is marked.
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
        // `NO_DATA` is not a failure, so a player without a document gets here too. `Load` has
        // marked the record in that case, and this step uploads the device's data.
        co_await StartMode(MODE::SAVE, SortType::Default);
    }
    // Set even when the upload failed, because the merge is complete. The failed save leaves
    // `isNeedUpdate` set, so the next `Setup` tries again by the short path.
    isLoaded = true;
    isRunning = false;
}

engine::Routine RankingManager::RunningWait(MODE mode, SortType sortType) {
    co_await StartMode(mode, sortType);
    isRunning = false;
}

// Runs one step to its end. The step functions send a request and return, and the loop below waits
// for the completion to clear `isBusy`. A step that needs no request, such as a login with a
// current user or a save without changes, leaves the flag clear and passes straight through.
engine::Routine RankingManager::StartMode(MODE mode, SortType sortType) {
    logString.clear();
    switch (mode) {
        case MODE::LOGIN:
            Login();
            break;
        case MODE::SAVE:
            Save();
            break;
        case MODE::CUSTOM_SAVE:
            CustomSave();
            break;
        case MODE::LOAD:
            Load();
            break;
        case MODE::RANKING:
            Ranking(sortType);
            break;
    }
    while (IsBusy()) co_await engine::NextFrame();
    engine::Log::Info("StartMode IsBusy end");
    if (!logString.empty()) WriteLogString(logString);
    if (IsFailure(result)) {
        isRunning = false;
        co_return;
    }
    // Reached with `NO_DATA` as well: numbering an empty list gives index -1, and the place count
    // then still runs for a player with a score. Numbering has to come first, because
    // `CountUserPlace` reads the index it sets.
    if (mode == MODE::RANKING) {
        SetRankingNum(sortType);
        if (sortType == SortType::Score) co_await CountUserPlace();
    }
    engine::Log::Info("StartMode end");
}

// On failure `result` is left as it is. Each step that calls this therefore sets its own error
// code before sending the request, and that code stands unless a success replaces it here.
bool RankingManager::CheckSuccess(bool succeeded, const std::string& error) {
    if (succeeded) {
        result = RESULT::SUCCESS;
        logString = "#0ffRM:Check SUCCESS";
        return true;
    }
    logString = "#f00RM:Check ERROR";
    if (!error.empty()) engine::Log::Warning("RM:" + error);
    return false;
}

// ---- Steps ----

void RankingManager::Login() {
    engine::Log::Info("RM:Login...");
    result = RESULT::LOGIN_ERROR;
    auto& auth = services::SignIn::Instance();
    // An existing session is reused without a request, so `isBusy` is not raised on this path.
    if (std::string current = auth.CurrentUserId(); !current.empty()) {
        isLogin = true;
        userId = current;
        logString = "#0ffRM:LOGINED : " + current;
        result = RESULT::SUCCESS;
        return;
    }
    // Raised before the request goes out: if the completion ran inside the call, raising it
    // afterwards would leave the flag set with nothing left to clear it.
    SetBusy(true);
    auth.SignInAnonymously([gen = generation](services::SignIn::Result reply) {
        // A reply from before `ResetState` must not even clear `isBusy`, which may by now belong
        // to a newer request.
        if (gen != generation) return;
        // A success reply without a user id counts as a failed login, as the id is needed to name
        // the player's document.
        if (CheckSuccess(reply.succeeded && !reply.userId.empty(), reply.error)) {
            userId = reply.userId;
            logString = "#0ffRM:NEW LOGIN : " + reply.userId;
            isLogin = true;
        }
        SetBusy(false);
    });
}

void RankingManager::Load() {
    engine::Log::Info("Load...");
    SetBusy(true);
    result = RESULT::ACCESS_ERROR;
    DocumentDatabase::Instance().Get(
        CollectionName, userId, DocumentDatabase::Source::Default,
        [gen = generation](DocumentDatabase::GetResult reply) {
            if (gen != generation) return;
            if (CheckSuccess(reply.succeeded, reply.error)) {
                if (reply.document) {
                    std::vector<int> ships;
                    for (int i = 0; i < GameConst::UserShipMax; ++i)
                        ships.push_back(ReadInt(*reply.document, ShipField(i)));
                    userData =
                        UserData(userId, ReadText(*reply.document, "name"), ReadInt(*reply.document, "score"),
                                 ReadInt(*reply.document, "boss"), ReadInt(*reply.document, "coin"), ships);
                    // This order is required: the first call clears `isNeedUpdate` and sets it
                    // again from the name and records, then the second may add a mark for coins or
                    // ships. Swapped, that second mark would be lost.
                    CheckNeedRankingUpdate();
                    RepairUserData();
                } else {
                    // The request succeeded but there is no document. The mark makes a following
                    // save upload the device's record, and `userData` is filled from the same
                    // saved values.
                    MarkNeedUpdate();
                    result = RESULT::NO_DATA;
                    userData = UserData(userId, SaveData::UserName(), SaveData::HiScore(), SaveData::HiBoss(),
                                        SaveData::Coin(), SaveData::ShipList());
                    logString = "#ff0RM:NO DATA : " + userId;
                }
            }
            SetBusy(false);
        });
}

void RankingManager::Save() {
    // Leaves `result` and `isBusy` untouched, so the outcome of the step before remains readable.
    if (!isNeedUpdate) return;
    engine::Log::Info("RM:Save...");
    SetBusy(true);
    result = RESULT::ACCESS_ERROR;
    // The document is built now and the serial captured with it. If it is 4 here and a new best
    // score makes it 5 before the reply, the mark stays and the next save uploads that score.
    DocumentDatabase::Instance().Replace(
        CollectionName, DeviceDocument(),
        [gen = generation, serial = needUpdateSerial](DocumentDatabase::WriteResult reply) {
            if (gen != generation) return;
            // A change made while the save was on its way is still to be uploaded.
            if (CheckSuccess(reply.succeeded, reply.error) && serial == needUpdateSerial)
                isNeedUpdate = false;
            SetBusy(false);
        });
}

// The record's own `userId` names the document, not the signed-in user's. `isNeedUpdate` is not
// cleared, because the saved data's record was not what got uploaded.
void RankingManager::CustomSave() {
    engine::Log::Info("RM:CustomSave...");
    SetBusy(true);
    result = RESULT::ACCESS_ERROR;
    const UserData data = customUserData.value_or(UserData{});
    services::Document document{
        data.userId,
        {{"name", data.name}, {"score", std::int64_t{data.score}}, {"boss", std::int64_t{data.boss}}}};
    DocumentDatabase::Instance().Replace(CollectionName, document,
                                         [gen = generation](DocumentDatabase::WriteResult reply) {
                                             if (gen != generation) return;
                                             CheckSuccess(reply.succeeded, reply.error);
                                             SetBusy(false);
                                         });
}

void RankingManager::Ranking(SortType sortType) {
    SetBusy(true);
    engine::Log::Info("RM:Ranking...");
    result = RESULT::ACCESS_ERROR;
    DocumentDatabase::Instance().Query(
        CollectionName, {FieldOf(sortType), LoadRankCount}, DocumentDatabase::Source::Default,
        [gen = generation, sortType](DocumentDatabase::QueryResult reply) {
            if (gen != generation) return;
            auto& list = sortType == SortType::Boss ? bossRankingList : scoreRankingList;
            // The old list goes even when the request failed, leaving an empty one. The cache time
            // is moved forward on success alone, so after a failure the next call queries again.
            list = std::vector<UserData>{};
            if (CheckSuccess(reply.succeeded, reply.error)) {
                for (const auto& document : reply.documents) {
                    UserData entry = EntryFromDocument(document);
                    // Entries with value 0 are dropped after the query, so the list can be shorter
                    // than the number of documents received.
                    if (ValueOf(entry, sortType) != 0) list->push_back(std::move(entry));
                }
                // An empty answer is a success for the cache: it is kept for `RankingCacheTime`
                // seconds like a full list.
                if (list->empty()) {
                    result = RESULT::NO_DATA;
                    logString = "#ff0RM:NO DATA";
                }
                (sortType == SortType::Boss ? bossRankingCacheTime : scoreRankingCacheTime) =
                    NowSeconds() + RankingCacheTime;
            }
            SetBusy(false);
        });
}

engine::Routine RankingManager::CountUserPlace() {
    userPlace = 0;
    const int score = SaveData::HiScore();
    // No count is needed when the loaded list already shows the player, or when there is no score
    // to place; the place then stays 0.
    if (userRankingIndex >= 0 || score <= 0) co_return;
    SetBusy(true);
    DocumentDatabase::Instance().CountAbove(
        CollectionName, "score", score, DocumentDatabase::Source::Default,
        [gen = generation](DocumentDatabase::CountResult reply) {
            if (gen != generation) return;
            // With 1500 higher scores the place is 1501. The upper bound keeps the addition of one
            // within an int. A failed count is just logged and leaves `result` alone, so the
            // loaded ranking still counts as a success.
            if (reply.succeeded && reply.count >= 0 && reply.count < INT_MAX)
                userPlace = static_cast<int>(reply.count) + 1;
            else if (!reply.succeeded)
                engine::Log::Warning("RM:the player's place could not be counted: " + reply.error);
            SetBusy(false);
        });
    while (IsBusy()) co_await engine::NextFrame();
}

// ---- Numbering, merge and repair ----

int RankingManager::NumberRanking(std::vector<UserData>& list, SortType sortType, const std::string& user) {
    // `position` counts the non-zero entries and `place` moves up to it when the value changes:
    // 800, 500, 500, 300 are numbered 1, 2, 2, 4. Equal values must be adjacent, so the list has
    // to arrive sorted. Entries with value 0 keep their rank and take up no position.
    int place = 1, position = 1, previous = 0;
    for (UserData& entry : list) {
        const int value = ValueOf(entry, sortType);
        if (value != 0) {
            if (value != previous) place = position;
            entry.rank = place;
            ++position;
            previous = value;
        }
        if (entry.name.empty()) entry.name = GameConst::NoName;
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].userId == user) return static_cast<int>(i);
    return -1;
}

void RankingManager::SetRankingNum(SortType sortType) {
    auto& list = sortType == SortType::Boss ? bossRankingList : scoreRankingList;
    if (!list) return;
    userRankingIndex = NumberRanking(*list, sortType, userId);
}

void RankingManager::CheckNeedRankingUpdate() {
    // The device's name wins over the cloud's unless it is empty, as on a new device.
    if (SaveData::UserName().empty() && !userData.name.empty()) SaveData::SetUserName(userData.name);
    SaveData::RaiseHiScore(userData.score);
    SaveData::RaiseHiBoss(userData.boss);
    isNeedUpdate = false;
    // After the raises above, a higher value on the device means that the cloud is behind. With
    // 800 in the cloud, a device at 500 has been raised to 800 and needs no upload, while one at
    // 900 does.
    if (SaveData::HiScore() > userData.score || SaveData::HiBoss() > userData.boss ||
        SaveData::UserName() != userData.name)
        MarkNeedUpdate();
}

// Coins and ships are not merged item by item: one side is taken whole. A device without coins and
// with nothing beyond the first ship at level 1 takes the cloud's values; otherwise the device's
// values stand and are marked for upload.
void RankingManager::RepairUserData() {
    const std::vector<int> device = SaveData::ShipList();
    userData.ship.resize(static_cast<std::size_t>(GameConst::UserShipMax), 0);
    bool progress = false, differs = false;
    for (std::size_t i = 0; i < device.size(); ++i) {
        if (i == 0) {
            if (device[0] > 1) progress = true;
            // The first ship counts as owned, so a missing or zero level is corrected to 1 before
            // the comparison.
            if (userData.ship[0] == 0) {
                userData.ship[0] = 1;
                differs = true;
            }
        } else if (device[i] > 0) {
            progress = true;
        }
        if (userData.ship[i] != device[i]) differs = true;
    }
    if (SaveData::Coin() == userData.coin && !differs) return;
    // A device with levels 1, 0, 0, 0, 0, 0 and no coins receives the cloud's 300 coins. With its
    // first ship at level 2 it has progress, keeps its own coins, and the next save overwrites the
    // 300.
    if (!progress && SaveData::Coin() == 0) {
        SaveData::SetShipList(userData.ship);
        SaveData::SetCoin(userData.coin);
    } else {
        MarkNeedUpdate();
    }
}

// ---- Lifetime ----

void RankingManager::OnDestroy() {
    // Its routines die with it; an operation they ran must not block the next one for ever.
    if (startedOperation_) isRunning = false;
}

void RankingManager::ResetState() {
    // Raised, not zeroed like the other counters: returning to an earlier number would let an old
    // completion match again.
    ++generation;
    SetBusy(false);
    isRunning = isLogin = isLoaded = isNeedUpdate = isTimeOut = false;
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
