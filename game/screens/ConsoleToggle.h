#pragma once

#include "engine/input/Key.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace tovira {

/// Shows and hides the log console (`console`, an object carrying a `CatchLog`) with a key,
/// on any screen.
class ConsoleToggle : public engine::Component {
public:
    engine::Ref<engine::SceneObject> console;
    engine::Key key = engine::Key::F3;

protected:
    void OnUpdate() override;
};

}  // namespace tovira
