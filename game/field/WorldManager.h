#pragma once

#include <memory>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "game/core/SingletonComponent.h"

namespace tovira {

/// Gives each stage its look (sky, sea, fog, light; rain and lightning on rainy worlds) and
/// counts the stages.
class WorldManager : public SingletonComponent<WorldManager> {
public:
    struct WorldSetting {
        std::shared_ptr<engine::Material> skybox;
        std::shared_ptr<engine::Material> sea;
        engine::Color fogColor{0.7f, 0.8f, 0.9f, 1.0f};
        engine::Color lightColor{1, 1, 1, 1};
        bool isRain = false;
    };

    engine::Ref<engine::SceneObject> rain;
    std::vector<WorldSetting> worldSettings;
    engine::Ref<engine::MeshRenderer> sea;
    engine::Ref<engine::SceneObject> thunder;
    engine::Ref<engine::Light> worldLight;

    /// Worlds set since the last reset; during stage k it is k.
    int StageId() const { return stageId; }
    /// Applies the next world's look and counts the stage.
    void SetWorld();
    /// Counts `stages` as already played without showing their worlds, for a play that starts
    /// further along the course: the next `SetWorld` shows the world that follows them.
    void SkipStages(int stages);
    /// Back to world 0 (afterwards `StageId` is 1).
    void ResetWorld();
    /// Silences the rain and holds the lightning back; `Resume` undoes it.
    void Pause();
    void Resume();
    bool IsRain() const { return isRain; }
    bool IsPause() const { return isPause; }

private:
    engine::Routine RainSeStart(int serial);
    engine::Routine ShowThunder();
    void StopThunder();

    bool isRain = false;
    bool isPause = false;
    int stageId = 0;
    int worldSerial = 0;  // worlds set so far, so that a late rain start knows its world
    engine::RoutineHandle thunderRoutine;
};

}  // namespace tovira
