#pragma once

#include <functional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/render/Color.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace tovira::content {

/// The screens' widgets, made in code: localised labels, buttons, backdrops and panels, in
/// canvas units (1080 × 1920 reference).
class WidgetKit {
public:
    /// A label showing the text of `key` in the current language (an empty key: `text` as is).
    static engine::Text& Label(engine::SceneObject& parent, std::string name, glm::vec2 anchor,
                               glm::vec2 position, glm::vec2 size, const std::string& key, int fontSize,
                               engine::Color color,
                               engine::Text::Alignment alignment = engine::Text::Alignment::MiddleCenter,
                               std::string text = "");
    /// A rounded push button with a localised caption (an empty key: no caption).
    static engine::Button& Button(engine::SceneObject& parent, std::string name, glm::vec2 anchor,
                                  glm::vec2 position, glm::vec2 size, engine::Color face,
                                  const std::string& key, int fontSize = 56);
    /// Calls `onClick` on the component `T` of the scene that `target` names, while it lives.
    template <class T>
    static void OnClick(engine::Button& button, T* target, void (T::*handler)()) {
        engine::Ref<T> ref(target);
        button.onClick.AddListener([ref, handler] {
            if (T* t = ref.Get()) (t->*handler)();
        });
    }
    /// A full-screen panel that takes every press (a dialog's backdrop, a barrier).
    static engine::SceneObject& Shield(engine::SceneObject& parent, std::string name, engine::Color color);
    /// A panel with a gold rim, centred, for dialogs and notices.
    static engine::SceneObject& Card(engine::SceneObject& parent, std::string name, glm::vec2 position,
                                     glm::vec2 size);

    static constexpr engine::Color Ink{0.05f, 0.08f, 0.2f, 1.0f};
    static constexpr engine::Color Sea{0.1f, 0.35f, 0.7f, 1.0f};
    static constexpr engine::Color Gold{1.0f, 0.84f, 0.25f, 1.0f};
    static constexpr engine::Color Go{0.2f, 0.7f, 0.3f, 1.0f};
    static constexpr engine::Color Paper{0.98f, 0.95f, 0.86f, 1.0f};
};

}  // namespace tovira::content
