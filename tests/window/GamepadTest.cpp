// A game controller's events, as SDL delivers them, steering the lanes and driving a menu.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/play/Flick.h"
#include "game/play/KeyboardSteering.h"
#include "tests/support/TestWorld.h"
#include "tests/window/WindowTestContext.h"

namespace {

using engine::Input;
using engine::Key;

// `which` is 1 here, in `Axis` and in the removal event, so all of them speak for one pad. The
// state follows from `type`: a button-down type is pressed, whatever else is passed counts as
// released.
SDL_Event Button(Uint32 type, SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = 1;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// `value` is narrowed to 16 bits, so it must stay within -32768 to 32767, the range in which SDL
// reports a stick.
SDL_Event Axis(SDL_GameControllerAxis axis, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 1;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(value);
    return e;
}

// A press of a pad button, over two frames: down, then up.
void Tap(tovira::testing::TestWorld& world, SDL_GameControllerButton button) {
    // Pushing only queues a copy of the event. It is read when `Step` calls the pump each test
    // sets with `BeforeEachFrame`, so that has to be set before the first `Tap`.
    SDL_Event down = Button(SDL_CONTROLLERBUTTONDOWN, button);
    SDL_PushEvent(&down);
    world.Step();
    // The release gets a frame of its own, so that a second `Tap` of the same button is a new
    // press and not one long hold.
    SDL_Event up = Button(SDL_CONTROLLERBUTTONUP, button);
    SDL_PushEvent(&up);
    world.Step();
}

class Gamepad : public ::testing::Test {
protected:
    // SDL's event queue belongs to the whole process; events left in it by an earlier test would
    // otherwise arrive in this test's first frame.
    void SetUp() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
    // Input is static too, and a test may end with a button down: the stick test never sends the
    // release of B.
    void TearDown() override { Input::Reset(); }

    // Each button is 400 by 160 units, so positions must leave room for that: Ranking and Shop,
    // 500 apart in x, keep a gap of 100.
    engine::Button& AddButton(engine::SceneObject& canvas, const char* name, glm::vec2 at) {
        engine::SceneObject& o = world.Scene().CreateObject(name, &canvas.GetTransform());
        auto& rect = o.AddComponent<engine::RectTransform>();
        rect.sizeDelta = {400, 160};
        o.GetTransform().SetLocalPosition({at.x, at.y, 0});
        auto& b = o.AddComponent<engine::Button>();
        // The listener holds the bare `name` pointer until the click, so callers pass string
        // literals. Clicks are recorded in the order they happen.
        b.onClick.AddListener([this, name] { clicked.push_back(name); });
        return b;
    }

    tovira::testing::TestWorld world;
    std::vector<std::string> clicked;
};

TEST_F(Gamepad, TheStickPressesOncePerPushAndSharesItsDirectionsWithTheDpad) {
    TOVIRA_NEED_WINDOW();
    // The pump runs after the frame's input edges are cleared, so an event pushed before `Step`
    // still reads as pressed once that step returns.
    world.BeforeEachFrame([&] { gl.Window().PumpEvents(); });
    struct Step {
        const char* what;
        SDL_Event event;
        bool leftPressed, leftHeld;
    };
    // The rows run in order, each starting from the state the one before left. Full deflection is
    // 32768: -12000 (0.37) presses nothing from rest, yet -10000 (0.31) still holds after -20000
    // (0.61) has pressed. Swapping rows would change what is expected.
    const Step steps[] = {
        {"a small push is nothing", Axis(SDL_CONTROLLER_AXIS_LEFTX, -12000), false, false},
        {"past half way presses", Axis(SDL_CONTROLLER_AXIS_LEFTX, -20000), true, true},
        {"wobbling back a little still holds", Axis(SDL_CONTROLLER_AXIS_LEFTX, -10000), false, true},
        {"under a quarter lets go", Axis(SDL_CONTROLLER_AXIS_LEFTX, -4000), false, false},
        {"the d-pad presses the same direction",
         Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT), true, true},
        {"the stick joins without a second press", Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000), false, true},
        {"the d-pad lets go, the stick still holds",
         Button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_LEFT), false, true},
        {"the stick back to the middle", Axis(SDL_CONTROLLER_AXIS_LEFTX, 0), false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // SDL_PushEvent takes a pointer to a non-const event, hence the copy of the const row.
        SDL_Event e = s.event;
        SDL_PushEvent(&e);
        world.Step();
        // Pressed is true only in the frame the direction goes down, held for as long as the stick
        // or the d-pad keeps it down.
        EXPECT_EQ(Input::KeyPressed(Key::PadLeft), s.leftPressed);
        EXPECT_EQ(Input::KeyHeld(Key::PadLeft), s.leftHeld);
    }
    SDL_Event down = Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);  // the stick's y grows downwards
    SDL_PushEvent(&down);
    SDL_Event b = Button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B);
    SDL_PushEvent(&b);
    world.Step();
    EXPECT_TRUE(Input::KeyPressed(Key::PadDown));
    EXPECT_TRUE(Input::BackPressed()) << "B is the Back key";
    // No event has centred the stick since 30000, so only the removal can let go of PadDown.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 1;
    SDL_PushEvent(&removed);
    world.Step();
    EXPECT_FALSE(Input::KeyHeld(Key::PadDown)) << "an unplugged pad holds nothing";
}

TEST_F(Gamepad, DpadChangesLanesAndAFiresTheSuperBombStartPauses) {
    TOVIRA_NEED_WINDOW();
    world.BeforeEachFrame([&] { gl.Window().PumpEvents(); });
    engine::SceneObject& canvas = world.Scene().CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::Button& pause = AddButton(canvas, "Pause", {400, 800});
    // Steering reaches this button and the bomb through its own pointers, so they can stay out of
    // focus navigation and still be clicked.
    pause.navigable = false;
    engine::Button& bomb = AddButton(canvas, "SuperBomb", {400, -800});
    bomb.navigable = false;
    engine::SceneObject& play = world.Scene().CreateObject("Play");
    auto& flick = play.AddComponent<tovira::Flick>();
    flick.flickMode = tovira::Flick::FlickMode::LeftAndRightOnly;
    std::vector<std::string> lanes;
    flick.Left.AddListener([&] { lanes.push_back("left"); });
    flick.Right.AddListener([&] { lanes.push_back("right"); });
    auto& steering = play.AddComponent<tovira::KeyboardSteering>();
    steering.flick = &flick;
    steering.superBombButton = &bomb;
    steering.pauseButton = &pause;
    world.Step();

    Tap(world, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Tap(world, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Tap(world, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Tap(world, SDL_CONTROLLER_BUTTON_A);
    Tap(world, SDL_CONTROLLER_BUTTON_START);
    // Two rights in a row show that a repeated tap changes lanes again.
    EXPECT_EQ(lanes, (std::vector<std::string>{"left", "right", "right"}));
    EXPECT_EQ(clicked, (std::vector<std::string>{"SuperBomb", "Pause"}));
    EXPECT_EQ(engine::EventSystem::Of(world.Scene()).FocusedWidget(), nullptr)
        << "the play's own buttons never take the focus from the lanes";
}

TEST_F(Gamepad, DpadMovesAFocusRingThroughAMenuAndAClicks) {
    TOVIRA_NEED_WINDOW();
    world.BeforeEachFrame([&] { gl.Window().PumpEvents(); });
    engine::SceneObject& canvas = world.Scene().CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    engine::Button& start = AddButton(canvas, "Start", {0, 300});
    engine::Button& ranking = AddButton(canvas, "Ranking", {-250, -100});
    engine::Button& shop = AddButton(canvas, "Shop", {250, -100});
    engine::Button& off = AddButton(canvas, "Off", {0, -500});
    // Off is the only button below Ranking and Shop, so a press down from Shop has nowhere else to
    // go.
    off.interactable = false;
    world.Step();
    engine::EventSystem& events = engine::EventSystem::Of(world.Scene());

    Tap(world, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(events.FocusedWidget(), &start) << "the first press shows the ring on the highest button";
    ASSERT_NE(events.FocusRing(), nullptr);
    EXPECT_TRUE(events.FocusRing()->ActiveInHierarchy());
    // The ring is a child of the focused button's transform.
    EXPECT_EQ(events.FocusRing()->GetTransform().Parent(), &start.Owner().GetTransform());
    // From Start at (0, 300), Ranking and Shop are both 400 lower and 250 to the side, an exact
    // tie.
    Tap(world, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(events.FocusedWidget(), &ranking) << "down goes to the nearest below, the left one on a tie";
    Tap(world, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(events.FocusedWidget(), &shop);
    Tap(world, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(events.FocusedWidget(), &shop) << "a button that cannot be pressed is skipped";
    Tap(world, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Shop"}));

    // A dialog over the menu: only its own button can take the focus.
    engine::SceneObject& dialog = world.Scene().CreateObject("Dialog", &canvas.GetTransform());
    auto& panel = dialog.AddComponent<engine::RectTransform>();
    // Anchors from 0 to 1 with no size delta stretch the panel over the whole canvas, and so over
    // the focused Shop.
    panel.anchorMin = {0, 0};
    panel.anchorMax = {1, 1};
    panel.sizeDelta = {0, 0};
    dialog.AddComponent<engine::Button>();  // the panel itself shields what lies behind
    // Were the panel navigable, it could take the focus in place of Close.
    dialog.GetComponent<engine::Button>()->navigable = false;
    engine::Button& close = AddButton(dialog, "Close", {0, 0});
    world.Step();
    EXPECT_EQ(events.FocusedWidget(), nullptr) << "the ring leaves a covered button";
    // Nothing has the focus now, so this press only places the ring, as the first press down did
    // on Start.
    Tap(world, SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(events.FocusedWidget(), &close);
    Tap(world, SDL_CONTROLLER_BUTTON_A);
    // `clicked` still holds the earlier Shop; a click that reached the covered menu would add a
    // second one.
    EXPECT_EQ(clicked, (std::vector<std::string>{"Shop", "Close"}));
}

}  // namespace
