/*
 * Clears the cover at start, shows the banner once the screen has started and, when it ends,
 * raises the cover first, so that hiding the banner and resetting the world happen behind it.
 */
#include "game/play/GameScreen.h"

#include "engine/scene/Scene.h"
#include "game/field/WorldManager.h"
#include "game/online/AdManager.h"

namespace tovira {

void GameScreen::OnStart() {
    if (auto* mask = blackMask.Get()) mask->SetActive(false);
}

void GameScreen::ScreenStart() {
    if (auto* ads = GetScene().FindFirst<AdManager>()) ads->ShowBanner(AdManager::UnitType::Banner);
}

void GameScreen::ScreenEnd() {
    if (auto* mask = blackMask.Get()) mask->SetActive(true);
    if (auto* ads = GetScene().FindFirst<AdManager>()) ads->HideBanner(AdManager::UnitType::Banner);
    if (WorldManager* world = Owner().GetComponentInChildren<WorldManager>()) world->ResetWorld();
}

}  // namespace tovira
