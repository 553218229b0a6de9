#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/InputField.h"

namespace tovira {

/// Shows `highlight` while `field` is being edited, so that an open entry is told apart from a
/// name that is only shown.
class EditHighlight : public engine::Component {
public:
    engine::Ref<engine::InputField> field;
    engine::Ref<engine::SceneObject> highlight;

protected:
    void OnLateUpdate() override;
};

}  // namespace tovira
