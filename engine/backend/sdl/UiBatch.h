#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Color.h"

namespace engine {

/// The quads of one frame's user interface in drawing order, grouped into runs that share a
/// texture and the shader they need (glyphs, shapes, or plain rectangles). Each quad carries its own shape
/// (rectangle, rounded rectangle, ellipse), which the shader cuts out with smooth edges, and takes its
/// coverage either from an RGBA texture or from the glyph atlas (fill and outline in one quad).
class UiBatch {
public:
    enum class Shape : std::uint8_t { Rectangle = 0, Rounded = 1, Ellipse = 2 };
    enum class Source : std::uint8_t { Texture = 0, Atlas = 1 };
    /// The least shader that draws a run's quads: plain textured rectangles, shapes cut out
    /// of a texture, or anything with glyphs.
    enum class Program : std::uint8_t { Plain = 0, Shaped = 1, Glyphs = 2 };
    static constexpr std::size_t Programs = 3;

    struct Vertex {
        glm::vec2 position;  // screen pixels, y up
        glm::vec2 uv;        // 0…1 for textures, atlas pixels for glyphs
        Color color;
        glm::vec4 local;  // x, y from the shape's centre and its half size, in pixels
        glm::vec3 shape;  // corner radius in pixels, Shape, Source
        Color outline;    // glyphs: the colour of the atlas's second channel, under the fill
    };
    struct Run {
        std::uint32_t texture;  // GL name; ignored for the atlas
        std::uint32_t firstQuad;
        std::uint32_t quadCount;
        Program program;
    };
    struct Quad {
        /// Bottom left, bottom right, top right, top left, in screen pixels.
        std::array<glm::vec2, 4> corners;
        /// Texture coordinates at the corners: x, y (bottom left), width, height.
        glm::vec4 uvRect{0, 0, 1, 1};
        Color color{1.0f};
        /// For glyphs: the outline's colour (clear for none).
        Color outline{0.0f};
        /// The corners in the shape's own frame: from its centre, in pixels.
        std::array<glm::vec2, 4> local{};
        glm::vec2 halfSize{0.0f};
        float radius = 0.0f;
        Shape shape = Shape::Rectangle;
        Source source = Source::Texture;
        std::uint32_t texture = 0;
    };

    void Clear() {
        vertices_.clear();
        runs_.clear();
        quads_.clear();
    }
    void Add(const Quad& q);

    const std::vector<Vertex>& Vertices() const { return vertices_; }
    const std::vector<Run>& Runs() const { return runs_; }
    std::size_t QuadCount() const { return vertices_.size() / 4; }
    /// The quads as they were added.
    const std::vector<Quad>& Quads() const { return quads_; }

private:
    std::vector<Quad> quads_;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
};

}  // namespace engine
