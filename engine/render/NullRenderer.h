#pragma once

#include "engine/render/RenderQueue.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

/// Draws nothing, but gathers what would be drawn, so that tests can read it.
class NullRenderer final : public Renderer {
public:
    void Render(const Scene& scene, glm::ivec2 size) override {
        world.Gather(scene, glm::vec2(size));
        ui.Gather(scene, glm::vec2(size));
        ++frames;
    }

    RenderQueue world;
    UiDrawList ui;
    long frames = 0;
};

}  // namespace engine
