/*
 * Loads the shared list once on entry and then works from the copy it keeps. Two routines start
 * together: one waits for the Back key, the other waits out a ranking operation already running,
 * sends its own request, waits again and works out the page limits and the player's place before
 * the first page is drawn. Turning a page rebuilds the rows from the copy, and a new name is
 * written into it, so neither loads the list again. Callbacks hold a Ref to the screen, which may
 * be gone when they run. Once isBusy is set, the screen is leaving and it stays set.
 */
#include "game/screens/RankingScreen.h"

#include "engine/app/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/core/SaveData.h"
#include "game/core/WatchedPlay.h"
#include "game/online/EventManager.h"
#include "game/presentation/LocalizeText.h"
#include "game/presentation/SoundManager.h"
#include "game/screens/ScreenManager.h"
#include "services/plays/Plays.h"

namespace tovira {

void RankingScreen::SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}

void RankingScreen::OnStart() {
    // The list is present but empty while loading, whereas a request that fails resets it to none.
    // The page buttons do nothing in either state, as page and maxPage are still 0.
    rankingList = std::vector<RankingManager::UserData>{};
    if (engine::Text* top = topValue.Get()) top->text = std::to_string(ShowRank);
    SetActive(pageObj, false);
    if (RankingData* own = userRank.Get()) own->Owner().SetActive(false);
    SetActive(errorMessage, false);
    StartRoutine(BackKey());
    StartRoutine(LoadRanking());
}

// Waits for one press and ends. The base class also calls OnExit when Escape is released; isBusy,
// set by the first call, makes the second do nothing.
engine::Routine RankingScreen::BackKey() {
    while (!engine::Input::BackPressed()) co_await engine::NextFrame();
    OnExit();
}

// Rank 1 takes index 0. Rank 0 and ranks past the last icon give null, which makes the row hide
// its icon.
std::shared_ptr<engine::Sprite> RankingScreen::IconOf(int rank) const {
    if (rank >= 1 && rank <= static_cast<int>(rankingIcons.size()))
        return rankingIcons[static_cast<std::size_t>(rank - 1)];
    return nullptr;
}

void RankingScreen::ShowError(const char* key) {
    errorKey = key;
    SetActive(errorMessage, true);
    if (engine::SceneObject* message = errorMessage.Get())
        if (LocalizeText* text = message->GetComponent<LocalizeText>()) text->SetKey(key);
}

bool RankingScreen::IsTimeOut() {
    // Takes one frame's time off the wait, so maxWaitTime must be set before a loop starts and
    // this called once per frame in it. On true the message is already shown and the ring hidden;
    // the caller only has to end its routine.
    maxWaitTime -= engine::Time::FrameTime();
    if (maxWaitTime > 0.0f) return false;
    ShowError("connection_error");
    SetActive(loading, false);
    return true;
}

engine::Routine RankingScreen::LoadRanking() {
    SetActive(loading, true);
    co_await engine::WaitSeconds(1.0);
    // The title's start-up sequence may still be running.
    maxWaitTime = RunningWaitTime;
    while (RankingManager::IsRunning()) {
        co_await engine::NextFrame();
        if (IsTimeOut()) co_return;
    }
    RankingManager* ranking = GetScene().FindFirst<RankingManager>();
    if (!RankingManager::IsLogin() || !ranking) {
        ShowError("connection_error");
        SetActive(loading, false);
        co_return;
    }
    ranking->LoadScoreRanking();
    maxWaitTime = RankingWaitTime;
    while (RankingManager::IsRunning()) {
        co_await engine::NextFrame();
        if (IsTimeOut()) co_return;
    }
    SetActive(loading, false);
    if (RankingManager::Result() != RankingManager::RESULT::SUCCESS) {
        ShowError(RankingManager::Result() == RankingManager::RESULT::NO_DATA ? "no_data"
                                                                              : "connection_error");
        rankingList.reset();
        co_return;
    }
    rankingList = RankingManager::ScoreRankingList();
    if (!rankingList) {
        co_await engine::WaitSeconds(1.0);
        ShowError("connection_error");
        rankingList.reset();
        co_return;
    }

    maxPage = 0;
    // Searches from the end for the last entry within the shown places, because shared places can
    // push the count past 100. With 100 entries of distinct rank the last index is 99 and maxPage
    // 9; if ranks up to 100 reach index 102, maxPage is 10, an eleventh page.
    for (int i = static_cast<int>(rankingList->size()) - 1; i >= 0; --i)
        if ((*rankingList)[static_cast<std::size_t>(i)].rank <= ShowRank) {
            maxPage = i / InPageCount;
            break;
        }

    // The player's place: from the list, or, beyond it, counted among all players.
    const int index = RankingManager::UserRankingIndex();
    const bool listed = index >= 0 && index < static_cast<int>(rankingList->size());
    const int rank =
        listed ? (*rankingList)[static_cast<std::size_t>(index)].rank : RankingManager::UserPlace();
    if (RankingData* own = userRank.Get()) {
        own->Owner().SetActive(true);
        // Name and score come from the save data, so this row is filled even when the player is
        // not in the list. Passing false for isUser keeps its frame colour; the green is for the
        // row within the list.
        own->Setup(rank, SaveData::UserName(), SaveData::HiScore(), false, IconOf(rank));
    }
    SetActive(pencil, SaveData::UserName().empty());
    // Opens on the page that holds the player: index 37 gives page 3. A player outside the shown
    // places starts on page 0, which keeps page within maxPage.
    page = !listed || rank > ShowRank ? 0 : index / InPageCount;
    ShowRanking();
}

void RankingScreen::ShowRanking() {
    // The children are copied into a vector first, so the loop does not depend on the parent's own
    // list while rows are being destroyed.
    if (engine::SceneObject* parent = listParent.Get())
        for (engine::Transform* row : std::vector<engine::Transform*>(parent->GetTransform().Children()))
            engine::Destroy(row->Owner());
    SetActive(rightButton, page < maxPage);
    SetActive(leftButton, page > 0);
    if (!rankingList || rankingList->empty()) {
        ShowError("no_data");
        return;
    }
    SetActive(pageObj, true);
    if (engine::Text* number = pageNum.Get())
        number->text = std::to_string(page + 1) + "/" + std::to_string(maxPage + 1);

    // The old rows are going, so this is cleared and set again only if the player's entry is on
    // the new page. On other pages a changed name reaches the list copy alone.
    inListUserRankingData = nullptr;
    engine::SceneObject* parent = listParent.Get();
    if (!parent) return;
    const int userIndex = RankingManager::UserRankingIndex();
    for (int i = 0; i < InPageCount; ++i) {
        const int index = page * InPageCount + i;
        engine::SceneObject& row = GetScene().CreateCopy(prototype, &parent->GetTransform());
        row.SetActive(true);
        row.SetName(std::to_string(i));
        row.GetTransform().SetLocalPosition({0.0f, -rowPitch * static_cast<float>(i), 0.0f});
        RankingData* data = row.GetComponent<RankingData>();
        if (!data) continue;
        if (index == userIndex) inListUserRankingData = data;
        // A page has ten slots even when the list runs out. With 95 entries, page 9 fills indices
        // 90 to 94 and leaves 95 to 99 as empty rows.
        if (index >= static_cast<int>(rankingList->size()) ||
            (*rankingList)[static_cast<std::size_t>(index)].rank > ShowRank) {
            data->Setup();
            continue;
        }
        const auto& entry = (*rankingList)[static_cast<std::size_t>(index)];
        data->Setup(entry.rank, entry.name, entry.score, index == userIndex, IconOf(entry.rank));
        data->ShowWatch(!entry.replayId.empty());
        if (engine::Button* watch = data->watchButton.Get()) {
            engine::Ref<RankingScreen> self(this);
            // The listener keeps the index in the whole list, not the slot on the page: slot 3 of
            // page 2, both counted from 0, passes 23.
            watch->onClick.AddListener([self, index] {
                if (RankingScreen* s = self.Get()) s->OnWatch(index);
            });
        }
    }
}

void RankingScreen::PlayClick() const {
    if (SoundManager* sound = GetScene().FindFirst<SoundManager>())
        sound->PlaySe(SoundManager::Sound::Click, 1.0f);
}

void RankingScreen::OnLeft() {
    if (!rankingList || page <= 0) return;
    --page;
    ShowRanking();
    PlayClick();
}

void RankingScreen::OnRight() {
    if (!rankingList || page >= maxPage) return;
    ++page;
    ShowRanking();
    PlayClick();
}

void RankingScreen::OnUserNameEdit() { SetActive(pencil, false); }

void RankingScreen::OnUserNameInput() {
    RankingData* own = userRank.Get();
    if (!own) return;
    // An empty entry does not erase a name: the saved one is put back, and the pencil returns only
    // if there is none.
    if (own->UserName().empty()) {
        own->UpdateUserName(SaveData::UserName());
        SetActive(pencil, SaveData::UserName().empty());
        return;
    }
    RankingManager::UpdateName(own->UserName());
    // What was kept, cleaned as the service keeps names, shows everywhere at once.
    const std::string name = SaveData::UserName();
    own->UpdateUserName(name);
    if (RankingData* listed = inListUserRankingData.Get()) listed->UpdateUserName(name);
    const int index = RankingManager::UserRankingIndex();
    // ShowRanking reads names from this copy, so without this a page turn would bring the old name
    // back.
    if (rankingList && index >= 0 && index < static_cast<int>(rankingList->size()))
        (*rankingList)[static_cast<std::size_t>(index)].name = name;
    EventManager::Send(EventManager::EVENT_TRIGGER::regist_user_name);
}

void RankingScreen::OnWatch(int index) {
    if (isBusy || downloading || !rankingList || index < 0 || index >= static_cast<int>(rankingList->size()))
        return;
    // Copied by value, since the download callback uses the entry after this call has returned.
    const RankingManager::UserData entry = (*rankingList)[static_cast<std::size_t>(index)];
    if (entry.replayId.empty()) return;
    PlayClick();
    downloading = true;
    // The error label doubles as the progress message, so ErrorKey() gives this key until the
    // download ends.
    ShowError("replay_loading");
    SetActive(loading, true);
    engine::Ref<RankingScreen> self(this);
    services::Plays::Instance().DownloadReplay(
        entry.replayId, [self, entry](services::Plays::RecordResult got) {
            RankingScreen* s = self.Get();
            if (!s) return;  // left meanwhile
            s->downloading = false;
            s->SetActive(s->loading, false);
            if (!got.succeeded) {
                engine::Log::Warning("Ranking: the play of " + entry.userId +
                                     " could not be downloaded: " + got.error);
                s->ShowError(got.notFound ? "replay_missing" : "replay_failed");
                return;
            }
            s->errorKey.clear();
            s->SetActive(s->errorMessage, false);
            // Back may have been pressed during the download. A switch to the replay now would
            // restart the fade and take the player there instead of to the title, so the play is
            // dropped.
            if (s->isBusy) return;
            s->isBusy = true;
            WatchedPlay::Next() = WatchedPlay{std::move(got.record), entry.name, entry.score};
            if (ScreenManager* screens = s->GetScene().FindFirst<ScreenManager>())
                screens->SwitchTo(ScreenManager::ScreenNum::Replay);
        });
}

void RankingScreen::OnExit() {
    // Only isBusy holds this back, so the player can leave while a download is running.
    if (isBusy) return;
    isBusy = true;
    PlayClick();
    if (ScreenManager* screens = GetScene().FindFirst<ScreenManager>())
        screens->SwitchTo(ScreenManager::ScreenNum::Title);
}

}  // namespace tovira
