#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/core/ScoreManager.h"

namespace tovira {

class SoundManager;

/// A rock on the course: `GameConst::RockMaxHp` hit points shown by its digit counter, broken
/// by bombs, leaving `GameData::RockItemCount` items; the display goes once the ship is level
/// with it; removed without a trace at the clearing boundary. Only the contacts named in `OnTrigger` concern
/// it.
class RockController : public engine::Component {
public:
    // Scene data of the template.
    engine::Ref<ScoreManager> scoreManager;
    /// Holds the hit-point display.
    engine::Ref<engine::SceneObject> hp;
    engine::Template crashEffect;
    engine::Template hitEffect;
    /// The part that the course turns when it turns the rock.
    engine::Ref<engine::SceneObject> rollObject;

    engine::SceneObject* GetRollObject() const { return rollObject.Get(); }

    /// Destroys the bomb and takes a hit point; true when that broke the rock.
    bool HitBomb(engine::SceneObject& collider);

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnTrigger(engine::SceneObject& other) override;

private:
    engine::Ref<SoundManager> sm;
};

}  // namespace tovira
