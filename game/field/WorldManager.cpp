/*
 * Gives each stage its look from a list of settings, and runs the delayed rain sound and the
 * repeating lightning as routines. `SetWorld` does the switch: it ends the old world's sound and
 * lightning, takes over the new state, then starts new routines if it rains. `stageId` picks the
 * setting, while `worldSerial` tells a waiting rain start whether its world is still current. Both
 * routines read `isPause` when they wake.
 */
#include "game/field/WorldManager.h"

#include "engine/app/Log.h"
#include "engine/render/Environment.h"
#include "game/presentation/SoundManager.h"

namespace tovira {

void WorldManager::SetWorld() {
    if (worldSettings.empty()) {
        engine::Log::Error("WorldManager: no world settings; add at least one to the scene");
        ++stageId;
        return;
    }
    // The settings repeat once used up: with 3 of them, `stageId` 4 shows entry 1.
    const WorldSetting& setting = worldSettings[static_cast<std::size_t>(stageId) % worldSettings.size()];
    engine::Environment::skyMaterial = setting.skybox;
    engine::Environment::fogColor = setting.fogColor;
    if (auto* light = worldLight.Get()) light->color = setting.lightColor;
    if (auto* renderer = sea.Get()) renderer->material = setting.sea;
    if (auto* r = rain.Get()) r->SetActive(setting.isRain);
    SoundManager* sm = SoundManager::Instance();
    // `isRain` still describes the previous world here, so this must run before the assignment
    // below.
    if (isRain && sm) sm->StopSe(GameScreenSound::Rain);
    StopThunder();
    isPause = false;
    isRain = setting.isRain;
    ++worldSerial;
    if (isRain) {
        StartRoutine(RainSeStart(worldSerial));
        thunderRoutine = StartRoutine(ShowThunder());
    }
    ++stageId;
}

void WorldManager::SkipStages(int stages) {
    // After a reset `stageId` is 1; skipping 2 makes it 3, the index the next `SetWorld` uses.
    if (stages > 0) stageId += stages;
}

void WorldManager::ResetWorld() {
    StopThunder();
    stageId = 0;
    SetWorld();
}

void WorldManager::StopThunder() {
    if (!thunderRoutine) return;
    StopRoutine(thunderRoutine);
    thunderRoutine = {};
    // A flash cut short would otherwise stay lit over the next world.
    if (auto* t = thunder.Get()) t->SetActive(false);
}

void WorldManager::Pause() {
    if (isRain)
        if (SoundManager* sm = SoundManager::Instance()) sm->StopSe(GameScreenSound::Rain);
    isPause = true;
}

void WorldManager::Resume() {
    if (isRain)
        if (SoundManager* sm = SoundManager::Instance()) sm->PlaySe(GameScreenSound::Rain, 1.0f);
    isPause = false;
}

engine::Routine WorldManager::RainSeStart(int serial) {
    co_await engine::WaitSeconds(3.0);
    // The loop would never be stopped if it began over a later world or during a pause;
    // `Resume` starts it once the pause ends.
    if (serial != worldSerial || !isRain || isPause) co_return;
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySe(GameScreenSound::Rain, 1.0f);
}

// Steps through wait, flash, sound and dark until `StopThunder` ends it. Unpaused, the first flash
// comes after 4 seconds and the next ones 0.5 + 2 + 4 = 6.5 seconds apart.
engine::Routine WorldManager::ShowThunder() {
    int state = 0;
    while (true) {
        switch (state) {
            case 0:
                co_await engine::WaitSeconds(4.0);
                state = 1;
                break;
            case 1:
                if (!isPause) {
                    if (auto* t = thunder.Get()) t->SetActive(true);
                    co_await engine::WaitSeconds(0.5);
                    state = 2;
                } else {
                    co_await engine::WaitSeconds(2.0);
                    state = 3;
                }
                break;
            case 2:
                if (SoundManager* sm = SoundManager::Instance()) sm->PlaySe(GameScreenSound::Thunder, 1.0f);
                co_await engine::WaitSeconds(2.0);
                state = 3;
                break;
            default:
                if (auto* t = thunder.Get()) t->SetActive(false);
                co_await engine::WaitSeconds(4.0);
                state = 1;
                break;
        }
    }
}

}  // namespace tovira
