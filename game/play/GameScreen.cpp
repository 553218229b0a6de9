#include "game/play/GameScreen.h"

#include "engine/scene/Scene.h"
#include "game/field/WorldManager.h"
#include "game/play/PlayerController.h"
#include "game/screens/ScreenManager.h"

namespace tovira {

void GameScreen::OnStart() {
    if (auto* mask = blackMask.Get()) mask->SetActive(false);
    if (PlayerController* player = Owner().GetComponentInChildren<PlayerController>()) {
        engine::Ref<GameScreen> self(this);
        wreckListener = player->onWreckWait.AddListener([self] {
            if (GameScreen* s = self.Get()) s->OnWreckWait();
        });
    }
}

void GameScreen::OnWreckWait() {
    if (isLeaving) return;
    isLeaving = true;
    // A play built on its own (benchmarks, tests) has no screens to go back to.
    if (auto* manager = GetScene().FindFirst<ScreenManager>())
        manager->LoadScreen(ScreenManager::ScreenNum::Title, 1.0f);
}

void GameScreen::ScreenStart() {}

void GameScreen::ScreenEnd() {
    if (auto* mask = blackMask.Get()) mask->SetActive(true);
    if (WorldManager* world = Owner().GetComponentInChildren<WorldManager>()) world->ResetWorld();
}

}  // namespace tovira
