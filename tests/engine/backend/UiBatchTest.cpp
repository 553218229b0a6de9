#include "engine/backend/sdl/UiBatch.h"

#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

using Program = UiBatch::Program;

struct Item {
    enum Kind { Glyph, Plain, Rounded } kind;
    float side;  // pixels
    std::uint32_t texture = 7;
};

UiBatch::Quad QuadOf(const Item& item) {
    UiBatch::Quad q;
    q.halfSize = glm::vec2(item.side * 0.5f);
    q.texture = item.texture;
    if (item.kind == Item::Glyph) q.source = UiBatch::Source::Atlas;
    if (item.kind == Item::Rounded) q.shape = UiBatch::Shape::Rounded;
    return q;
}

struct RunOf {
    Program program;
    std::uint32_t quads;
    bool operator==(const RunOf&) const = default;
};

// Every quad lands in a run whose shader can draw it (the glyphs' draws all, the shapes'
// plain rectangles too); small quads join the run before them when its shader can, large
// ones only a run of their own shader, so that a panel never pays for the glyphs' part.
TEST(UiBatch, RunsShareATextureAndTheLeastShaderThatDrawsThem) {
    struct Case {
        const char* name;
        std::vector<Item> items;
        std::vector<RunOf> runs;
    };
    const Case cases[] = {
        {"a panel and its label",
         {{Item::Rounded, 400}, {Item::Glyph, 30}, {Item::Glyph, 30}},
         {{Program::Shaped, 1}, {Program::Glyphs, 2}}},
        {"a panel after a label starts its own run",
         {{Item::Glyph, 30}, {Item::Plain, 1080}, {Item::Glyph, 30}},
         {{Program::Glyphs, 1}, {Program::Plain, 1}, {Program::Glyphs, 1}}},
        {"a small icon joins the text before it",
         {{Item::Glyph, 30}, {Item::Plain, 40}, {Item::Rounded, 50}},
         {{Program::Glyphs, 3}}},
        {"a small plain quad joins shapes, a small shape does not join plain ones",
         {{Item::Rounded, 300}, {Item::Plain, 40}, {Item::Plain, 300}, {Item::Rounded, 40}},
         {{Program::Shaped, 2}, {Program::Plain, 1}, {Program::Shaped, 1}}},
        {"another texture starts a run",
         {{Item::Plain, 300}, {Item::Plain, 300, 9}},
         {{Program::Plain, 1}, {Program::Plain, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiBatch batch;
        for (const Item& item : c.items) batch.Add(QuadOf(item));
        std::vector<RunOf> runs;
        std::uint32_t next = 0;
        for (const UiBatch::Run& r : batch.Runs()) {
            EXPECT_EQ(r.firstQuad, next);
            next += r.quadCount;
            runs.push_back({r.program, r.quadCount});
        }
        EXPECT_EQ(next, batch.QuadCount());
        EXPECT_EQ(runs, c.runs);
    }
}

}  // namespace
}  // namespace engine
