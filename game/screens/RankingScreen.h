#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Text.h"
#include "game/online/RankingManager.h"
#include "game/screens/RankingData.h"
#include "game/screens/ScreenBase.h"

namespace tovira {

/// The shared score ranking, ten entries a page, with the player's own place, name and best
/// score below it; the player enters or changes the user name there. Back returns to the title.
class RankingScreen : public ScreenBase {
public:
    /// The last place shown.
    static constexpr int ShowRank = 100;
    static constexpr int InPageCount = 10;
    /// Seconds the screen waits for an operation already running, and for its own request.
    static constexpr float RunningWaitTime = 10.0f;
    static constexpr float RankingWaitTime = 15.0f;

    /// Scene data.
    engine::Ref<engine::SceneObject> listParent;  // the page's rows go here
    engine::Template prototype;                   // a row, carrying a `RankingData`
    float rowPitch = 0.0f;                        // rows are placed this far apart downwards
    engine::Ref<RankingData> userRank;            // the player's own row, with a name field
    engine::Ref<engine::SceneObject> leftButton;
    engine::Ref<engine::SceneObject> rightButton;
    engine::Ref<engine::SceneObject> loading;
    engine::Ref<engine::SceneObject> pageObj;
    engine::Ref<engine::SceneObject> pencil;  // the hint shown while the player has no name
    engine::Ref<engine::Text> pageNum;
    engine::Ref<engine::Text> topValue;
    std::vector<std::shared_ptr<engine::Sprite>> rankingIcons;  // index 0 for place 1
    engine::Ref<engine::SceneObject> errorMessage;              // a localised text

    void OnLeft();
    void OnRight();
    /// Editing of the player's name began.
    void OnUserNameEdit();
    /// An entry of the player's name is finished.
    void OnUserNameInput();
    void OnExit() override;
    /// The watch button of the row at `index` of the list: downloads its player's kept best
    /// play (the loading ring and a message show meanwhile), then shows it; a failure says so.
    void OnWatch(int index);
    bool IsDownloading() const { return downloading; }

    int Page() const { return page; }
    int MaxPage() const { return maxPage; }
    const std::optional<std::vector<RankingManager::UserData>>& RankingList() const { return rankingList; }
    /// The localisation key the error shows, or "" while none is shown.
    const std::string& ErrorKey() const { return errorKey; }
    bool IsBusy() const { return isBusy; }

protected:
    void OnStart() override;

private:
    engine::Routine LoadRanking();
    engine::Routine BackKey();
    void ShowRanking();
    void ShowError(const char* key);
    /// Counts the wait down by a frame; on time-out shows the connection error.
    bool IsTimeOut();
    std::shared_ptr<engine::Sprite> IconOf(int rank) const;
    static void SetActive(const engine::Ref<engine::SceneObject>& object, bool active);
    void PlayClick() const;

    int page = 0;
    int maxPage = 0;
    std::optional<std::vector<RankingManager::UserData>> rankingList;
    engine::Ref<RankingData> inListUserRankingData;
    float maxWaitTime = 0.0f;
    bool isBusy = false;
    bool downloading = false;
    std::string errorKey;
};

}  // namespace tovira
