/*
 * Checks which widgets a draw list gathers from a scene, in what order, and with what alpha,
 * screen mapping and image geometry. The fixture builds canvases and widgets in a test world.
 * Names() runs Gather into the shared list before it returns the owners' names, so list.items has
 * to be read after that call. The image cases skip gathering and pass a component straight to
 * ImageGeometry.
 */
#include "engine/ui/UiDrawList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/TestWorld.h"

namespace engine {
namespace {

class UiDrawListTest : public ::testing::Test {
protected:
    SceneObject& AddCanvas(const char* name, int order) {
        auto& o = world.Scene().CreateObject(name);
        o.AddComponent<Canvas>().sortingOrder = order;
        return o;
    }
    // Returns the graphic and not its object, so nesting another widget below it takes Owner().
    template <class W = Image>
    W& AddWidget(const char* name, SceneObject& parent, glm::vec2 size = {100, 100}) {
        auto& o = world.Scene().CreateObject(name, &parent.GetTransform());
        o.AddComponent<RectTransform>().sizeDelta = size;
        return o.AddComponent<W>();
    }
    // Gathers afresh on each call; some tests call it just to fill list.items and drop the names.
    std::vector<std::string> Names() {
        list.Gather(world.Scene(), Input::ScreenSize());
        std::vector<std::string> names;
        for (const auto& item : list.items) names.push_back(item.graphic->Owner().Name());
        return names;
    }

    tovira::testing::TestWorld world;
    // Declared after the world, so it is destroyed before the scene whose graphics its items refer
    // to.
    UiDrawList list;
};

// The canvas with order 5 is made first yet drawn last, which rules out creation order. Within a
// canvas a child follows its parent and comes before the parent's next sibling.
TEST_F(UiDrawListTest, CanvasesGoBySortingOrderAndWidgetsByHierarchy) {
    auto& top = AddCanvas("top", 5);
    auto& bottom = AddCanvas("bottom", -1);
    auto& panel = AddWidget("panel", top);
    AddWidget("panelChild", panel.Owner());
    AddWidget("second", top);
    AddWidget("back", bottom);
    EXPECT_EQ(Names(), (std::vector<std::string>{"back", "panel", "panelChild", "second"}));
}

TEST_F(UiDrawListTest, HiddenAndEmptyWidgetsAreLeftOut) {
    auto& canvas = AddCanvas("canvas", 0);
    auto& hiddenParent = AddWidget("hiddenParent", canvas);
    AddWidget("underHidden", hiddenParent.Owner());
    // The child keeps its own active flag; it is left out because of its parent.
    hiddenParent.Owner().SetActive(false);
    AddWidget("disabled", canvas).SetEnabled(false);
    AddWidget("unfilled", canvas).fillAmount = 0.0f;
    AddWidget<Text>("emptyText", canvas);
    AddWidget<Text>("label", canvas).text = "STAGE";
    auto& faded = AddWidget("faded", canvas);
    // The widget's colour is untouched: a group alpha of 0 on the same object is enough to drop
    // it.
    faded.Owner().AddComponent<CanvasGroup>().alpha = 0.0f;
    AddWidget("shown", canvas);
    EXPECT_EQ(Names(), (std::vector<std::string>{"label", "shown"}));
    EXPECT_EQ(list.items[0].kind, UiDrawList::Item::Kind::Text);
}

TEST_F(UiDrawListTest, AlphaIncludesEveryCanvasGroupAbove) {
    auto& canvas = AddCanvas("canvas", 0);
    canvas.AddComponent<CanvasGroup>().alpha = 0.5f;
    auto& panel = AddWidget("panel", canvas);
    panel.color.a = 0.8f;
    panel.Owner().AddComponent<CanvasGroup>().alpha = 0.5f;
    Names();
    ASSERT_EQ(list.items.size(), 1u);
    // 0.5 from the canvas group × 0.5 from the panel's own group × 0.8 from its colour = 0.2.
    EXPECT_FLOAT_EQ(list.items[0].alpha, 0.2f);
}

TEST_F(UiDrawListTest, ReferenceUnitsMapToScreenPixels) {
    // Has to come before Names(), which hands the current screen size to Gather.
    Input::SetScreenSize({540, 960});  // half the reference
    auto& canvas = AddCanvas("canvas", 0);
    auto& corner = AddWidget("corner", canvas, {200, 100});
    auto& rect = *corner.Owner().GetComponent<RectTransform>();
    // With the pivot on the same corner, the scale of 2 set below leaves that corner in place and
    // grows the widget to the left and down.
    rect.anchorMin = rect.anchorMax = rect.pivot = {1, 1};  // top right of the screen
    corner.Owner().GetTransform().SetLocalScale({2, 2, 1});
    Names();
    ASSERT_EQ(list.items.size(), 1u);
    const auto& item = list.items[0];
    // The rect holds x, y, width and height, so the far corner is the sum of both pairs. Screen y
    // grows upwards: the top edge is 960.
    const glm::vec4 topRight =
        item.toScreen * glm::vec4(item.rect.x + item.rect.z, item.rect.y + item.rect.w, 0, 1);
    const glm::vec4 bottomLeft = item.toScreen * glm::vec4(item.rect.x, item.rect.y, 0, 1);
    EXPECT_NEAR(topRight.x, 540, 1e-3f);
    EXPECT_NEAR(topRight.y, 960, 1e-3f);
    EXPECT_NEAR(bottomLeft.x, 540 - 200, 1e-3f);  // 200 units × scale 2 × 0.5 pixels per unit
    EXPECT_NEAR(bottomLeft.y, 960 - 100, 1e-3f);
    // Scale 2 × 0.5 pixels per unit = 1.
    EXPECT_FLOAT_EQ(item.pixelScale, 1.0f);
}

TEST(UiDrawListImage, FillCutsFromTheRightAndAspectIsKeptInside) {
    struct Case {
        const char* name;
        float fill;
        bool keepAspect;
        glm::vec4 rect, uv;
    };
    // Fill shortens the rect and the uv width by the same share, so the picture is cut and not
    // squeezed: at 0.5 the width goes from 200 to 100 and the uv width from 0.5 to 0.25. A fill of
    // 3 counts as 1.
    const Case cases[] = {
        {"full", 1.0f, false, {0, 0, 200, 100}, {0.25f, 0, 0.5f, 1}},
        {"half", 0.5f, false, {0, 0, 100, 100}, {0.25f, 0, 0.25f, 1}},
        {"overfull", 3.0f, false, {0, 0, 200, 100}, {0.25f, 0, 0.5f, 1}},
        // the sprite is 64 × 16 pixels: a 4:1 strip fitted in 200 × 100, centred
        {"aspect", 1.0f, true, {0, 25, 200, 50}, {0.25f, 0, 0.5f, 1}},
        {"aspectHalf", 0.5f, true, {0, 25, 100, 50}, {0.25f, 0, 0.25f, 1}},
    };
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = Texture::Create("strip", 128, 16);
    // Half of the 128 pixel width gives the 64 × 16 sprite. At 200 wide it is 200 / 4 = 50 high,
    // which leaves (100 - 50) / 2 = 25 below it.
    sprite->uvRect = {0.25f, 0, 0.5f, 1};
    for (const Case& c : cases) {
        tovira::testing::TestWorld world;
        auto& image = world.Scene().CreateObject("i").AddComponent<Image>();
        image.sprite = sprite;
        image.fillAmount = c.fill;
        image.preserveAspect = c.keepAspect;
        const auto area = UiDrawList::ImageGeometry(image, {0, 0, 200, 100});
        EXPECT_EQ(area.rect, c.rect) << c.name;
        EXPECT_EQ(area.uvRect, c.uv) << c.name;
    }
}

}  // namespace
}  // namespace engine
