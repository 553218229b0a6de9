#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/Color.h"
#include "engine/render/Texture.h"

namespace tovira::content {

/// Draws anti-aliased shapes into a picture for procedural textures and sprites. Coordinates
/// are pixels with y growing upwards (as textures store their rows); every shape is blended
/// over what is there, each pixel once per shape.
class Painter {
public:
    /// Starts see-through white, so that edges filtered against empty pixels do not darken.
    Painter(int width, int height, engine::Color fill = engine::Color(1, 1, 1, 0));

    int Width() const { return width_; }
    int Height() const { return height_; }
    engine::Color At(int x, int y) const { return pixels_[Index(x, y)]; }
    void Set(int x, int y, engine::Color c) { pixels_[Index(x, y)] = c; }
    /// Blends `c` over the pixel, its alpha scaled by `coverage` (0…1).
    void Over(int x, int y, engine::Color c, float coverage = 1.0f);

    void FillCircle(glm::vec2 centre, float radius, engine::Color c);
    void Ring(glm::vec2 centre, float radius, float width, engine::Color c);
    /// A line of round ends, `radius` wide on each side.
    void Line(glm::vec2 a, glm::vec2 b, float radius, engine::Color c);
    /// Connected lines drawn as one shape, so joints are not blended twice.
    void Polyline(const std::vector<glm::vec2>& points, float radius, engine::Color c);
    /// Several polylines drawn as one shape.
    void Strokes(const std::vector<std::vector<glm::vec2>>& strokes, float radius, engine::Color c);
    /// A filled polygon (any winding), anti-aliased by 4 × 4 samples.
    void FillPolygon(const std::vector<glm::vec2>& points, engine::Color c);
    /// A round glow: alpha (1 − d/radius)^power at distance d.
    void Glow(glm::vec2 centre, float radius, engine::Color c, float power = 2.0f);
    /// Every pixel's colour × `c` (a tint, or an alpha scale with white).
    void Multiply(engine::Color c);

    std::shared_ptr<engine::Texture> ToTexture(std::string name, bool repeat = false) const;

    /// Points of an ellipse arc from `fromDegrees` to `toDegrees` (0 along +x, counter-clockwise;
    /// a smaller `toDegrees` runs clockwise).
    static std::vector<glm::vec2> Arc(glm::vec2 centre, glm::vec2 radii, float fromDegrees, float toDegrees,
                                      int steps = 24);

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    /// Runs `coverage(p)` over the pixels of a bounding box and blends `c` by the result.
    template <class Fn>
    void Shade(glm::vec2 lo, glm::vec2 hi, engine::Color c, Fn&& coverage);

    int width_;
    int height_;
    std::vector<engine::Color> pixels_;
};

}  // namespace tovira::content
