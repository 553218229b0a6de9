#pragma once

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

class Graphic;
class Image;
class Scene;
class Text;

/// The user interface of one frame in drawing order: canvases by `sortingOrder` (then
/// creation order), and inside each the widgets in hierarchy order, parents before children,
/// so later items cover earlier ones. A renderer turns the items into quads and glyphs; the
/// list keeps its memory from frame to frame.
class UiDrawList {
public:
    struct Item {
        enum class Kind { Image, Text };
        Kind kind = Kind::Image;
        const Graphic* graphic = nullptr;  // the Image or Text
        /// From the widget's local rectangle space (canvas units) to screen pixels, y up.
        glm::mat4 toScreen{1.0f};
        /// The widget's rectangle in its local space: x, y (bottom left), width, height.
        glm::vec4 rect{0.0f};
        /// Colour alpha times every canvas group above.
        float alpha = 1.0f;
        /// Screen pixels per canvas unit along the widget (canvas scale × the widgets' scale).
        float pixelScale = 1.0f;

        const Image& AsImage() const;
        const Text& AsText() const;
    };

    /// The part of an image that is drawn, in its local space, and the texture rectangle that
    /// goes on it: the sprite kept to its proportions when asked, then cut from the right by
    /// the fill amount.
    struct ImageArea {
        glm::vec4 rect{0.0f};
        glm::vec4 uvRect{0, 0, 1, 1};
    };
    static ImageArea ImageGeometry(const Image& image, glm::vec4 rect);

    std::vector<Item> items;

    /// Collects the widgets of `scene`'s canvases for a screen of `screenSize` pixels (the
    /// size the canvases are laid out for, `Input::ScreenSize`). Invisible widgets (alpha 0,
    /// nothing to fill, empty text) are left out.
    void Gather(const Scene& scene, glm::vec2 screenSize);

private:
    void Walk(const class Transform& t, const glm::mat4& canvasToScreen, float canvasScale);
};

}  // namespace engine
