/*
 * Feeds simulated pointer and key input to a scene of canvases and checks which widget reacts.
 * Tests queue input with Down, Up and Key, and a hook that runs before each frame plays back one
 * queued entry, so a press and its release land in different frames. RunFed, which Tap calls
 * itself, steps the world until the queue is empty; only then are results read. Click counters add
 * up over a whole test, so later checks depend on earlier taps. Typed text skips the queue and
 * goes straight to the event system.
 */
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/TestWorld.h"

using engine::Button;
using engine::Canvas;
using engine::CanvasGroup;
using engine::Image;
using engine::Input;
using engine::InputField;
using engine::SceneObject;
using tovira::testing::TestWorld;

namespace {

// A 1080 × 1920 canvas on a 540 × 960 screen; points are given in canvas units.
struct UiWorld {
    // Has to be declared before canvas, whose initialiser calls MakeCanvas and creates an object
    // in this world's scene.
    TestWorld world;
    std::deque<std::function<void()>> feed;  // one entry per frame
    SceneObject& canvas = MakeCanvas("canvas", 0);

    UiWorld() {
        // The hook holds a pointer to this UiWorld, so the object must stay where it was built;
        // copying or moving it would leave the hook on the old one.
        world.BeforeEachFrame([this] {
            if (feed.empty()) return;
            // Taken off the queue before it runs, so an entry could itself queue more input
            // without disturbing this one.
            auto next = std::move(feed.front());
            feed.pop_front();
            next();
        });
    }

    SceneObject& MakeCanvas(const std::string& name, int sortingOrder) {
        SceneObject& o = world.Scene().CreateObject(name);
        o.AddComponent<Canvas>().sortingOrder = sortingOrder;
        return o;
    }
    // A panel with an image of `size` centred at `at` under `parent`.
    SceneObject& Panel(SceneObject& parent, const std::string& name, glm::vec2 at = {0, 0},
                       glm::vec2 size = {200, 200}) {
        SceneObject& o = world.Scene().CreateObject(name, &parent.GetTransform());
        o.AddComponent<engine::RectTransform>().sizeDelta = size;
        o.GetTransform().SetLocalPosition({at, 0});
        o.AddComponent<Image>();
        return o;
    }
    struct Counted {
        Button* button;
        int* clicks;
    };
    // The listeners keep raw pointers to these counters. Each counter has its own allocation, so
    // its address holds when the vector grows.
    std::vector<std::unique_ptr<int>> counters;
    // Returns the button with its click counter. The counter starts at 0 and goes up once for each
    // onClick call.
    Counted MakeButton(SceneObject& parent, const std::string& name, glm::vec2 at = {0, 0},
                       glm::vec2 size = {200, 200}) {
        auto& button = Panel(parent, name, at, size).AddComponent<Button>();
        counters.push_back(std::make_unique<int>(0));
        int* clicks = counters.back().get();
        button.onClick.AddListener([clicks] { ++*clicks; });
        return {&button, clicks};
    }

    static glm::vec2 Screen(glm::vec2 canvasPoint) { return Canvas::CanvasToScreen(canvasPoint); }
    void Down(glm::vec2 p) {
        // The point is turned into screen coordinates when the frame plays the entry, not when it
        // is queued.
        feed.push_back([p] { Input::FeedPointerDown(Screen(p)); });
    }
    void Up(glm::vec2 p) {
        feed.push_back([p] { Input::FeedPointerUp(Screen(p)); });
    }
    void Key(engine::Key k) {
        // Key down and up share one entry, so each queued key costs a single frame.
        feed.push_back([k] {
            Input::FeedKeyDown(k);
            Input::FeedKeyUp(k);
        });
    }
    // The size is read once, before stepping empties the queue. One extra frame follows the last
    // entry, and with an empty queue that is the only frame stepped.
    void RunFed() { world.Step(static_cast<int>(feed.size()) + 1); }
    void Tap(glm::vec2 p) {
        Down(p);
        Up(p);
        RunFed();
    }
};

// Each TEST_F gets its own UiWorld, so canvases, queue and counters are not carried from one test
// to the next.
struct EventSystemTest : ::testing::Test, UiWorld {};

}  // namespace

TEST(EventSystem, TheTopmostWidgetTakesThePress) {
    using Counted = UiWorld::Counted;
    struct Case {
        const char* name;
        // The order in which a builder creates its objects is part of the case, since siblings and
        // canvases of equal order are ranked by it.
        std::function<std::pair<Counted, Counted>(UiWorld&)> build;  // {on top, behind}
    };
    const Case cases[] = {
        {"a later sibling covers an earlier one",
         [](UiWorld& t) {
             Counted behind = t.MakeButton(t.canvas, "first");
             return std::pair{t.MakeButton(t.canvas, "second"), behind};
         }},
        {"a child covers its parent",
         [](UiWorld& t) {
             Counted parent = t.MakeButton(t.canvas, "parent");
             return std::pair{t.MakeButton(parent.button->Owner(), "child", {0, 0}, {50, 50}), parent};
         }},
        {"a higher sorting order covers a later canvas",
         [](UiWorld& t) {
             SceneObject& high = t.MakeCanvas("high", 5);
             SceneObject& low = t.MakeCanvas("low", 1);
             Counted top = t.MakeButton(high, "top");
             // The low canvas is created last, so creation order alone would put it on top; order
             // 5 against 1 has to win.
             return std::pair{top, t.MakeButton(low, "bottom")};
         }},
        {"among equal orders the later canvas is on top",
         [](UiWorld& t) {
             Counted behind = t.MakeButton(t.canvas, "earlier");
             return std::pair{t.MakeButton(t.MakeCanvas("later", 0), "later-button"), behind};
         }},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so that no canvas from an earlier one can lie over the tap.
        UiWorld t;
        auto [top, behind] = c.build(t);
        // Ten units off the centre is still inside the smallest button, the 50 × 50 child, which
        // reaches 25 units each way.
        t.Tap({10, 10});
        EXPECT_EQ(*top.clicks, 1) << c.name;
        EXPECT_EQ(*behind.clicks, 0) << c.name;
    }
}

TEST_F(EventSystemTest, PanelsAndDisabledWidgetsShieldWhatIsBehindThem) {
    Counted behind = MakeButton(canvas, "behind");
    // Created after the button and larger than it, so the panel covers the button completely.
    SceneObject& panel = Panel(canvas, "panel", {0, 0}, {400, 400});
    Tap({0, 0});
    EXPECT_EQ(*behind.clicks, 0) << "an image is a raycast target";

    panel.GetComponent<Image>()->raycastTarget = false;
    Tap({0, 0});
    EXPECT_EQ(*behind.clicks, 1) << "a graphic that is no raycast target lets presses through";

    // Lies over the button and over the panel, which still lets presses through. The count behind
    // therefore stays at 1 only if this button takes the tap.
    Counted disabled = MakeButton(canvas, "disabled");
    disabled.button->interactable = false;
    Tap({0, 0});
    EXPECT_EQ(*disabled.clicks, 0);
    EXPECT_EQ(*behind.clicks, 1) << "a non-interactable button takes the press and does nothing";
}

TEST_F(EventSystemTest, CanvasGroupsBlockOrPassPresses) {
    Counted behind = MakeButton(canvas, "behind");
    SceneObject& dialog = Panel(canvas, "dialog", {0, 0}, {400, 400});
    Counted inside = MakeButton(dialog, "ok", {0, 0}, {100, 100});
    // Sits on the dialog but governs the button inside it as well. The three steps below change
    // its two switches in turn.
    auto& group = dialog.AddComponent<CanvasGroup>();

    group.interactable = false;
    Tap({0, 0});
    EXPECT_EQ(*inside.clicks, 0) << "a group that is not interactable switches its buttons off";
    EXPECT_EQ(*behind.clicks, 0) << "but they still block";

    // The group is still not interactable here, so the inner button stays silent while the press
    // reaches the one behind.
    group.blocksRaycasts = false;
    Tap({0, 0});
    EXPECT_EQ(*inside.clicks, 0);
    EXPECT_EQ(*behind.clicks, 1) << "a group that does not block lets presses through its subtree";

    group.interactable = true;
    group.blocksRaycasts = true;
    // With both switches on again the dialog's button gets its first click, and the count behind
    // stays at 1 from the step before.
    Tap({0, 0});
    EXPECT_EQ(*inside.clicks, 1);
    EXPECT_EQ(*behind.clicks, 1);
}

TEST_F(EventSystemTest, AClickNeedsPressAndReleaseOverTheSameWidget) {
    Counted a = MakeButton(canvas, "a", {-300, 0});
    Counted b = MakeButton(canvas, "b", {300, 0});
    Down({-300, 0});
    // Plays only the press, so the pressed state can be seen before the release is queued. RunFed
    // would show the same but step a second frame.
    world.Step();
    EXPECT_TRUE(a.button->IsPressed());
    EXPECT_EQ(engine::EventSystem::Of(world.Scene()).PressedWidget(), a.button);
    // The buttons span x from -400 to -200 and from 200 to 400, so this release is over the other
    // one and neither gets a click.
    Up({300, 0});
    RunFed();
    EXPECT_FALSE(a.button->IsPressed());
    EXPECT_EQ(*a.clicks, 0);
    EXPECT_EQ(*b.clicks, 0);

    // Held over several frames, released where it began.
    Down({-300, 0});
    // An empty entry lets one frame pass with the pointer held down and no new input.
    feed.push_back([] {});
    // The pointer moves but stays within the button, which spans -400 to -200 across and -100 to
    // 100 up, so the release still makes a click.
    feed.push_back([] { Input::FeedPointerMove(Screen({-250, 50})); });
    Up({-250, 50});
    RunFed();
    EXPECT_EQ(*a.clicks, 1);
}

TEST_F(EventSystemTest, HiddenWidgetsAndPointsOutsideTakeNothing) {
    Counted behind = MakeButton(canvas, "behind");
    Counted hidden = MakeButton(canvas, "hidden");
    // Created later, this button would be on top; once inactive, it neither reacts nor shields the
    // one behind.
    hidden.button->Owner().SetActive(false);
    Tap({0, 0});
    EXPECT_EQ(*hidden.clicks, 0);
    EXPECT_EQ(*behind.clicks, 1);
    // The button reaches 100 units from its centre, so this point misses it.
    Tap({150, 150});
    EXPECT_EQ(*behind.clicks, 1);
}

namespace {

struct InputFieldTest : EventSystemTest {
    // Centred at (0, 300) and 100 high, so it covers y from 250 to 350. Taps at (0, 300) hit it
    // and taps at the origin do not.
    InputField& field = Panel(canvas, "name", {0, 300}, {600, 100}).AddComponent<InputField>();
    // The text passed to each onEndEdit call, in order. An edit that ends with unchanged text
    // still adds an entry.
    std::vector<std::string> ended;
    int begun = 0;

    InputFieldTest() {
        field.onBeginEdit.AddListener([this] { ++begun; });
        field.onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
    }
    // The world ends after `ended`, and ending it ends the edit too.
    ~InputFieldTest() override { field.onEndEdit.RemoveAllListeners(); }
    engine::EventSystem& Events() { return engine::EventSystem::Of(world.Scene()); }
};

}  // namespace

TEST_F(InputFieldTest, ATapFocusesAndTypedTextIsFilteredAndCut) {
    field.characterLimit = 5;
    // Returning 0 drops the character. Lower-case Latin letters, digits and code points from
    // 0x3040 up pass; the last range lets the Japanese letters below through.
    field.onValidateInput = [](const std::u32string&, int, char32_t c) -> char32_t {
        return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c >= 0x3040 ? c : 0;
    };
    Events().TextTyped("ignored");
    EXPECT_EQ(field.GetText(), "") << "nothing is typed before a field is focused";

    Tap({0, 300});
    ASSERT_TRUE(field.IsFocused());
    EXPECT_EQ(Events().FocusedField(), &field);
    Events().TextTyped("ab-C d12345");
    // The hyphen, the capital and the space are dropped first and use up none of the limit, which
    // leaves abd12345, cut to five characters.
    EXPECT_EQ(field.GetText(), "abd12");

    field.SetText("");
    // Six letters of three UTF-8 bytes each. The five kept take 15 bytes, so a limit in bytes
    // would have cut far earlier.
    Events().TextTyped("あいうえおか");
    EXPECT_EQ(field.GetText(), "あいうえお") << "the limit counts characters, not bytes";
}

TEST_F(InputFieldTest, KeysEditAndReturnEndsTheEdit) {
    Tap({0, 300});
    Events().TextTyped("abcd");
    Key(engine::Key::Backspace);
    Key(engine::Key::Home);
    Key(engine::Key::Delete);
    RunFed();
    // Backspace takes the d at the caret, Home moves to the front and Delete takes the a.
    EXPECT_EQ(field.GetText(), "bc");
    // Text still being composed is held apart from the field's text. Return ends the edit with
    // "bc" alone and clears the composition.
    Events().Composition("にほ");
    EXPECT_EQ(field.Composition(), "にほ");
    Key(engine::Key::Return);
    RunFed();
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"bc"}));
    EXPECT_EQ(field.Composition(), "");
}

TEST_F(InputFieldTest, APressElsewhereEndsTheEditAndAnotherFieldTakesOver) {
    Tap({0, 300});
    Events().TextTyped("x");
    Tap({0, 300});
    EXPECT_TRUE(field.IsFocused()) << "pressing the field itself keeps it";
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(begun, 1) << "one edit began";

    Tap({0, -600});  // empty canvas
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"x"}));

    InputField& other = Panel(canvas, "other", {0, 0}, {600, 100}).AddComponent<InputField>();
    // Begins this field's second edit, which the next tap, on the other field, ends with the text
    // still "x".
    Tap({0, 300});
    Tap({0, 0});
    EXPECT_FALSE(field.IsFocused());
    EXPECT_TRUE(other.IsFocused());
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_EQ(begun, 2);

    // Focused from code, a field also ends the other's edit: one field is edited at a time.
    field.Focus();
    EXPECT_FALSE(other.IsFocused());
    EXPECT_EQ(Events().FocusedField(), &field);
    // Typed text goes to the focused field alone and is added after the existing "x".
    Events().TextTyped("y");
    EXPECT_EQ(field.GetText(), "xy");
    EXPECT_EQ(other.GetText(), "");
}

TEST_F(EventSystemTest, ADropdownOpensPicksAnOptionAndClosesOnAPressOutside) {
    // Covers y from -700 to -300, so it lies partly behind the opened list and partly below it.
    // Both taps further down depend on that.
    Counted behind = MakeButton(canvas, "behind", {0, -500}, {1000, 400});
    auto& dropdown = Panel(canvas, "language", {0, 0}, {400, 100}).AddComponent<engine::Dropdown>();
    dropdown.options = {{"English", nullptr}, {"日本語", nullptr}, {"Deutsch", nullptr}};
    std::vector<int> picked;
    dropdown.onValueChanged.AddListener([&picked](int v) { picked.push_back(v); });

    Tap({0, 0});
    ASSERT_TRUE(dropdown.IsExpanded());
    const glm::vec4 row = dropdown.OptionCanvasRect(2);
    // The drop-down's lower edge is at -50 and rows are 100 high, so the third row ends at -350.
    // The tap ten units above that edge is also over the button behind.
    EXPECT_FLOAT_EQ(row.y, -50.0f - 300.0f) << "rows stack below the drop-down";
    Tap({row.x + 10, row.y + 10});
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.Value(), 2);
    EXPECT_EQ(picked, (std::vector<int>{2}));
    EXPECT_EQ(*behind.clicks, 0) << "the list covers what is behind it";

    Tap({0, 0});
    // Below the list, which ends at -350, but on the button. The press is used up by closing the
    // list, and no value is picked.
    Tap({0, -600});
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(*behind.clicks, 0) << "the press that closes the list goes no further";
    EXPECT_EQ(picked.size(), 1u);
}
