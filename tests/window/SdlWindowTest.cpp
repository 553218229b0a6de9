// The window's events turned into the engine's input and application notices.
#include "engine/backend/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "tests/window/WindowTestContext.h"

namespace engine {
namespace {

// With no place given, MapKey goes by the key code alone. Several codes may share one engine key:
// Return and keypad Enter both give Key::Return, and the phone's back key gives the same
// Key::Escape as Esc. A code the engine has no use for must come back as nullopt rather than as
// some default key.
TEST(SdlWindowKeys, DesktopAndPhoneKeysMapOntoTheEnginesKeys) {
    const std::pair<SDL_Keycode, std::optional<Key>> cases[] = {
        {SDLK_LEFT, Key::Left},
        {SDLK_RIGHT, Key::Right},
        {SDLK_a, Key::A},
        {SDLK_SPACE, Key::Space},
        {SDLK_RETURN, Key::Return},
        {SDLK_KP_ENTER, Key::Return},
        {SDLK_ESCAPE, Key::Escape},
        {SDLK_AC_BACK, Key::Escape},
        {SDLK_F11, Key::F11},
        {SDLK_BACKSPACE, Key::Backspace},
        {SDLK_p, Key::P},
        {SDLK_q, std::nullopt},
        {SDLK_CAPSLOCK, std::nullopt},
    };
    for (const auto& [code, key] : cases) EXPECT_EQ(SdlWindow::MapKey(code), key) << SDL_GetKeyName(code);
}

// For letters the scancode decides and the printed letter is ignored. SDLK_q at the US place of A
// gives Key::A, while SDLK_a at the place of Q gives nothing, though SDLK_a on its own maps to
// Key::A in the test above. Space is no letter, so its code still counts.
TEST(SdlWindowKeys, LettersGoByTheirPlaceWhateverTheLayoutPrintsOnThem) {
    struct Case {
        const char* layout;
        SDL_Keycode code;
        SDL_Scancode place;
        std::optional<Key> key;
    };
    const Case cases[] = {
        {"US: A", SDLK_a, SDL_SCANCODE_A, Key::A},
        {"AZERTY: Q where US has A", SDLK_q, SDL_SCANCODE_A, Key::A},
        {"AZERTY: A where US has Q", SDLK_a, SDL_SCANCODE_Q, std::nullopt},
        {"AZERTY: Z where US has W", SDLK_z, SDL_SCANCODE_W, Key::W},
        {"Dvorak: O where US has S", SDLK_o, SDL_SCANCODE_S, Key::S},
        {"Dvorak: E where US has D", SDLK_e, SDL_SCANCODE_D, Key::D},
        {"not a letter: by its code", SDLK_SPACE, SDL_SCANCODE_SPACE, Key::Space},
    };
    for (const Case& c : cases) EXPECT_EQ(SdlWindow::MapKey(c.code, c.place), c.key) << c.layout;
}

// B shares Key::Escape with Esc and the phone's back key, so code that handles going back needs no
// separate case for the pad.
TEST(SdlWindowKeys, ControllerButtonsMapOntoThePadsKeysAndBIsBack) {
    const std::pair<SDL_GameControllerButton, std::optional<Key>> cases[] = {
        {SDL_CONTROLLER_BUTTON_A, Key::PadA},
        {SDL_CONTROLLER_BUTTON_B, Key::Escape},
        {SDL_CONTROLLER_BUTTON_START, Key::PadStart},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::PadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::PadDown},
        {SDL_CONTROLLER_BUTTON_X, std::nullopt},
    };
    for (const auto& [button, key] : cases) EXPECT_EQ(SdlWindow::MapButton(button), key) << button;
}

// Tests push made-up events onto SDL's queue, let the real window handle them in Pump, then read
// the outcome from Input, Application or `notices`. Input and Application keep their state outside
// the fixture, so it is reset both before and after each test.
class SdlWindowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Application::Reset();
        // The listener captures this fixture, so TearDown has to remove it before the object goes
        // away. A call with (true, false) is recorded as "focus off", one with (false, true) as
        // "background on".
        Application::SetLifecycleListener([this](bool isFocus, bool value) {
            notices.push_back(std::string(isFocus ? "focus " : "background ") + (value ? "on" : "off"));
        });
    }
    void TearDown() override {
        Application::SetLifecycleListener(nullptr);
        Application::Reset();
        Input::Reset();
    }
    // SDL copies the event into its queue, so passing a local is fine. Nothing is handled until
    // the next Pump.
    void Push(SDL_Event e) { SDL_PushEvent(&e); }
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        // Any id but SDL_TOUCH_MOUSEID marks a real mouse rather than a touch reported as one.
        e.button.which = 0;
        return e;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, with y counted from the
    // top, unlike the whole window units in Mouse.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }
    // One call stands for one frame: everything pushed since the last call is handled together, in
    // the order it was pushed.
    static void Pump(tovira::testing::WindowTestContext& gl) {
        Input::BeginFrame();
        gl.Window().PumpEvents();
    }
    std::vector<std::string> notices;
};

TEST_F(SdlWindowEvents, TheLeftButtonIsThePointerInPixelsFromTheBottom) {
    TOVIRA_NEED_WINDOW();
    const glm::vec2 size = glm::vec2(gl.Window().DrawableSize());
    // SDL counts y from the top and the engine from the bottom, so 200 becomes size.y - 200. The
    // expected values take one window unit as one drawable pixel.
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200));
    Pump(gl);
    EXPECT_TRUE(Input::PointerPressed());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(100, size.y - 200));
    EXPECT_EQ(Input::ScreenSize(), size);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 150;
    move.motion.y = 210;
    Push(move);
    Push(Mouse(SDL_MOUSEBUTTONUP, 150, 210));
    Pump(gl);
    EXPECT_TRUE(Input::PointerReleased());
    EXPECT_FALSE(Input::PointerHeld());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(150, size.y - 210));

    // The pointer is up from the step before, so one check after both presses shows that neither
    // the right button nor the touch copy started a new one.
    SDL_Event right = Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    right.button.button = SDL_BUTTON_RIGHT;
    Push(right);
    SDL_Event fromTouch = Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    fromTouch.button.which = SDL_TOUCH_MOUSEID;  // SDL's copy of a touch: the finger already counts
    Push(fromTouch);
    Pump(gl);
    EXPECT_FALSE(Input::PointerHeld());
}

TEST_F(SdlWindowEvents, TheFirstFingerIsThePointerAndOthersAreIgnored) {
    TOVIRA_NEED_WINDOW();
    const glm::vec2 size = glm::vec2(gl.Window().DrawableSize());
    // 0.75 from the top is 0.25 from the bottom. Finger 8 lands in the same frame but later, and
    // must not move the pointer away from finger 7.
    Push(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f));
    Push(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f));
    Pump(gl);
    EXPECT_TRUE(Input::PointerPressed());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(0.25f * size.x, 0.25f * size.y));
    Push(Finger(SDL_FINGERMOTION, 8, 0.5f, 0.5f));
    Push(Finger(SDL_FINGERUP, 8, 0.5f, 0.5f));
    Pump(gl);
    EXPECT_TRUE(Input::PointerHeld()) << "the second finger let go, not the first";
    Push(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    Push(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    Pump(gl);
    EXPECT_TRUE(Input::PointerReleased());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(0.5f * size.x, 0.5f * size.y));
}

TEST_F(SdlWindowEvents, KeysBackFocusBackgroundAndClosing) {
    TOVIRA_NEED_WINDOW();
    SDL_Event back{};
    back.type = SDL_KEYDOWN;
    // The scancode stays at zero, SDL_SCANCODE_UNKNOWN, so this key can only be recognised by its
    // code.
    back.key.keysym.sym = SDLK_AC_BACK;
    Push(back);
    Pump(gl);
    EXPECT_TRUE(Input::BackPressed());
    back.type = SDL_KEYUP;
    Push(back);
    Pump(gl);
    EXPECT_TRUE(Input::KeyReleased(Key::Escape));

    // The press and the loss of focus arrive in one frame, and no button-up follows; losing focus
    // itself has to end the press.
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    Pump(gl);
    EXPECT_FALSE(Input::PointerHeld()) << "a press must not stay held while away";
    Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    Push(Window(SDL_WINDOWEVENT_MINIMIZED));
    Push(Window(SDL_WINDOWEVENT_HIDDEN));  // already in the background: no second notice
    Push(Window(SDL_WINDOWEVENT_RESTORED));
    Pump(gl);
    // The list runs from the start of the test, so it opens with the "focus off" of the previous
    // Pump.
    EXPECT_EQ(notices,
              (std::vector<std::string>{"focus off", "focus on", "background on", "background off"}));

    EXPECT_FALSE(Application::IsQuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Pump(gl);
    EXPECT_TRUE(Application::IsQuitRequested());
}

TEST_F(SdlWindowEvents, TypedTextReachesTheHandlerOnlyWhileTextInputIsOn) {
    TOVIRA_NEED_WINDOW();
    std::vector<std::string> typed, composing;
    // Both handlers capture local vectors by reference while the window is shared with later
    // tests, so they are cleared below before the locals go.
    gl.Window().onText = [&](const std::string& s) { typed.push_back(s); };
    gl.Window().onComposition = [&](const std::string& s) { composing.push_back(s); };
    auto text = [](const char* s) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, s, sizeof e.text.text);
        return e;
    };
    // Pumped before text input is switched on; merely pushing it would leave it queued until the
    // handler was allowed to see it.
    Push(text("a"));
    Pump(gl);
    gl.Window().SetTextInput(true);
    Push(text("ゲ"));
    // Text still being composed goes to onComposition alone and must not show up among the typed
    // strings.
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    SDL_strlcpy(edit.edit.text, "けー", sizeof edit.edit.text);
    Push(edit);
    Pump(gl);
    gl.Window().SetTextInput(false);
    gl.Window().onText = nullptr;
    gl.Window().onComposition = nullptr;
    EXPECT_EQ(typed, (std::vector<std::string>{"ゲ"}));
    EXPECT_EQ(composing, (std::vector<std::string>{"けー"}));
}

}  // namespace
}  // namespace engine
