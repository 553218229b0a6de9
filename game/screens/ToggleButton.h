#pragma once

#include <functional>
#include <memory>

#include "engine/render/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace tovira {

/// A push button with two states and a look for each (the title's sound switch).
class ToggleButton : public engine::Component {
public:
    std::shared_ptr<engine::Sprite> onImage;
    std::shared_ptr<engine::Sprite> offImage;
    engine::Ref<engine::SceneObject> onObject;
    engine::Ref<engine::SceneObject> offObject;
    engine::Ref<engine::Image> buttonImage;
    engine::Ref<engine::Button> button;
    std::function<void(bool)> action;

    /// Connects to the push button on this object and sets the state; `action` is called
    /// after each push, not now. Without a push button nothing is set.
    void Init(bool on, std::function<void(bool)> onChange);
    void OnPush();
    bool IsOn() const { return isOn; }

private:
    void UpdateLook();
    bool isOn = false;
    int listener = 0;
};

}  // namespace tovira
