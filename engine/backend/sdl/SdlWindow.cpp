#include "engine/backend/sdl/SdlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

// Mesa's software rasteriser starts one thread per core. On a machine with few cores the
// frame's last tiles then wait for a core the game's own thread holds; a few more threads
// than cores share the picture out more finely. Someone who set the number keeps it.
void UseEnoughRasterThreads() {
#ifdef __linux__
    constexpr unsigned Fewest = 4;
    if (std::getenv("LP_NUM_THREADS")) return;
    // The cores this process may run on, as the driver counts them (a pinned run has fewer).
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int available = sched_getaffinity(0, sizeof(cores), &cores) == 0 ? CPU_COUNT(&cores) : 1;
    const unsigned threads = std::max(Fewest, static_cast<unsigned>(available));
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
#endif
}

std::vector<DisplayArea> UsableAreas() {
    std::vector<DisplayArea> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            displays.push_back({r.x, r.y, r.w, r.h});
    }
    return displays;
}

}  // namespace

SdlWindow::~SdlWindow() {
    if (window_) Application::SetFullscreenControl({});
    for (auto& [id, controller] : controllers_)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
    if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (textInput_) SDL_StopTextInput();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::Open(const Settings& settings, std::string& error) {
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    // Touches arrive as finger events; the copies SDL would make as mouse events are skipped
    // below, and mouse clicks must not come back as touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Before the window: choosing its visual already starts the driver and its threads.
    UseEnoughRasterThreads();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to open a window on (") + SDL_GetError() +
                "); run from a desktop session, or under tools/with-display";
        return false;
    }
    videoStarted_ = true;
    // Without controllers the game plays on with the keyboard and the pointer. SDL announces
    // those already plugged in as added devices, like those plugged in later.
    controllersStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               settings.width, settings.height, flags);
    if (!window_) {
        error = std::string("the window could not be opened: ") + SDL_GetError();
        return false;
    }
    SetIcon(settings);
    Place(settings);
    // Full screen once the window stands where it would go back to: asked for at creation, a
    // desktop without a window manager (a kiosk, a virtual display) would never give it. And
    // only once the first picture is up: SDL waits up to a tenth of a second for a window manager
    // to answer, which would hold the first frame back.
    if (settings.fullscreen) fullscreenAfterFirstFrame_ = true;
    Application::SetFullscreenControl(
        {[this] { return IsFullscreen(); }, [this](bool on) { SetFullscreen(on); }});
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError() +
                "; update the graphics driver (Mesa's llvmpipe will do)";
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver gives " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    if (settings.vsync)
        vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else
        SDL_GL_SetSwapInterval(0);
    SDL_StopTextInput();  // SDL starts with it on; an input field switches it on when focused
    const glm::ivec2 size = DrawableSize();
    Input::SetScreenSize(glm::vec2(size));
    return true;
}

// The largest window that fits the display (or the saved one), placed before the first frame.
// The frame's size is known only once the window exists, so the window is made first and then
// sized with it.
void SdlWindow::Place(const Settings& settings) {
    if (!settings.fitAspect) {
        RememberWindowed();
        return;
    }
    fitAspect_ = settings.fitAspect;
    saved_ = settings.saved;
    WindowFrame frame;
    SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right);
    const WindowPlacement placed = PlaceWindow(UsableAreas(), settings.saved, *settings.fitAspect, frame);
    MoveTo(placed);
    if (placed.fullscreen) fullscreenAfterFirstFrame_ = true;
}

// Once shown, the window manager's frame is known: a fitted window whose frame would leave
// the screen (its title bar above the top, its bottom below) is fitted again with it.
void SdlWindow::PlaceInFrame() {
    if (framed_ || !fitAspect_ || IsFullscreen()) return;
    WindowFrame frame;
    if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) return;
    if (frame.top == 0 && frame.left == 0 && frame.bottom == 0 && frame.right == 0) return;
    framed_ = true;
    WindowPlacement now = windowed_;
    SDL_GetWindowPosition(window_, &now.x, &now.y);
    SDL_GetWindowSize(window_, &now.width, &now.height);
    const WindowPlacement placed =
        PlaceWindow(UsableAreas(), saved_ ? saved_ : std::optional(now), *fitAspect_, frame);
    if (placed != now) MoveTo(placed);
}

void SdlWindow::MoveTo(const WindowPlacement& placed) {
    SDL_SetWindowSize(window_, placed.width, placed.height);
    SDL_SetWindowPosition(window_, placed.x, placed.y);
    windowed_ = placed;
    windowed_.fullscreen = false;
}

void SdlWindow::SetIcon(const Settings& settings) {
    const int n = settings.iconSize;
    if (n <= 0 || settings.icon.size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(n) * 4)
        return;
    // SDL copies the pixels; the surface only lends them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(settings.icon.data()),
                                                              n, n, 32, n * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void SdlWindow::RememberWindowed() {
    if (!window_ || fullscreen_) return;
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
        return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

WindowPlacement SdlWindow::Placement() const {
    WindowPlacement p = windowed_;
    p.fullscreen = IsFullscreen();
    return p;
}

std::string SdlWindow::RendererName() const {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "?") + ", OpenGL " + (version ? version : "?");
}

glm::ivec2 SdlWindow::DrawableSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

void SdlWindow::Swap() {
    SDL_GL_SwapWindow(window_);
    swapped_ = true;
}

void SdlWindow::SetFullscreen(bool fullscreen) {
    fullscreenAfterFirstFrame_ = false;
    if (!window_ || fullscreen == fullscreen_) return;
    if (fullscreen) RememberWindowed();
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = fullscreen;
}

void SdlWindow::SetTextInput(bool on) {
    if (on == textInput_) return;
    textInput_ = on;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

namespace {

// SDL's key codes and the engine's keys; Enter on the keypad is Return, and the Android back
// button is Escape.
struct KeyMapping {
    SDL_Keycode sdl;
    Key key;
};
constexpr KeyMapping Keys[] = {
    {SDLK_LEFT, Key::Left},
    {SDLK_RIGHT, Key::Right},
    {SDLK_UP, Key::Up},
    {SDLK_DOWN, Key::Down},
    {SDLK_a, Key::A},
    {SDLK_d, Key::D},
    {SDLK_w, Key::W},
    {SDLK_s, Key::S},
    {SDLK_p, Key::P},
    {SDLK_m, Key::M},
    {SDLK_r, Key::R},
    {SDLK_SPACE, Key::Space},
    {SDLK_RETURN, Key::Return},
    {SDLK_KP_ENTER, Key::Return},
    {SDLK_ESCAPE, Key::Escape},
    {SDLK_AC_BACK, Key::Escape},
    {SDLK_BACKSPACE, Key::Backspace},
    {SDLK_TAB, Key::Tab},
    {SDLK_DELETE, Key::Delete},
    {SDLK_HOME, Key::Home},
    {SDLK_END, Key::End},
    {SDLK_F1, Key::F1},
    {SDLK_F2, Key::F2},
    {SDLK_F3, Key::F3},
    {SDLK_F4, Key::F4},
    {SDLK_F5, Key::F5},
    {SDLK_F6, Key::F6},
    {SDLK_F7, Key::F7},
    {SDLK_F8, Key::F8},
    {SDLK_F9, Key::F9},
    {SDLK_F10, Key::F10},
    {SDLK_F11, Key::F11},
    {SDLK_F12, Key::F12},
    {SDLK_LALT, Key::LeftAlt},
    {SDLK_RALT, Key::RightAlt},
    {SDLK_LSHIFT, Key::LeftShift},
    {SDLK_RSHIFT, Key::RightShift},
    {SDLK_LCTRL, Key::LeftCtrl},
    {SDLK_RCTRL, Key::RightCtrl},
    {SDLK_1, Key::Digit1},
    {SDLK_KP_1, Key::Digit1},
    {SDLK_2, Key::Digit2},
    {SDLK_KP_2, Key::Digit2},
    {SDLK_4, Key::Digit4},
    {SDLK_KP_4, Key::Digit4},
};

// The letters by their place on the keyboard (SDL names places after the US layout).
struct ScancodeMapping {
    SDL_Scancode sdl;
    Key key;
};
constexpr ScancodeMapping Letters[] = {
    {SDL_SCANCODE_A, Key::A}, {SDL_SCANCODE_D, Key::D}, {SDL_SCANCODE_W, Key::W}, {SDL_SCANCODE_S, Key::S},
    {SDL_SCANCODE_P, Key::P}, {SDL_SCANCODE_M, Key::M}, {SDL_SCANCODE_R, Key::R},
};

struct ButtonMapping {
    SDL_GameControllerButton sdl;
    Key key;
};
constexpr ButtonMapping Buttons[] = {
    {SDL_CONTROLLER_BUTTON_A, Key::PadA},
    {SDL_CONTROLLER_BUTTON_B, Key::Escape},
    {SDL_CONTROLLER_BUTTON_START, Key::PadStart},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::PadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::PadRight},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::PadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::PadDown},
};

// The stick's travel (of 32767) past which it presses, and under which it lets go again.
constexpr int StickPress = 16384;
constexpr int StickRelease = 8192;

std::size_t PadIndex(Key key) {
    return static_cast<std::size_t>(static_cast<int>(key) - static_cast<int>(Key::PadLeft));
}

}  // namespace

std::optional<Key> SdlWindow::MapKey(std::int32_t code, std::int32_t scancode) {
    if (scancode != SDL_SCANCODE_UNKNOWN) {
        for (const ScancodeMapping& l : Letters)
            if (l.sdl == scancode) return l.key;
        // Another place that the layout gives one of our letters is not that letter's key.
        if (code >= SDLK_a && code <= SDLK_z) return std::nullopt;
    }
    for (const KeyMapping& k : Keys)
        if (k.sdl == code) return k.key;
    return std::nullopt;
}

std::optional<Key> SdlWindow::MapButton(int button) {
    for (const ButtonMapping& b : Buttons)
        if (b.sdl == button) return b.key;
    return std::nullopt;
}

glm::vec2 SdlWindow::WindowToPixels(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const glm::vec2 drawable = glm::vec2(DrawableSize());
    const glm::vec2 ratio = (ww > 0 && wh > 0) ? drawable / glm::vec2(ww, wh) : glm::vec2(1.0f);
    return {x * ratio.x, drawable.y - y * ratio.y};
}

void SdlWindow::SetBackground(bool background) {
    if (background == background_) return;
    background_ = background;
    Application::NotifyBackground(background);
}

void SdlWindow::PumpEvents() {
    if (fullscreenAfterFirstFrame_ && swapped_) SetFullscreen(true);
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    Input::SetScreenSize(glm::vec2(DrawableSize()));
}

void SdlWindow::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            Application::Quit();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            SetBackground(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetBackground(false);
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(e);
            break;
        case SDL_KEYDOWN:
            HandleKeyDown(e);
            break;
        case SDL_KEYUP:
            if (const auto key = MapKey(e.key.keysym.sym, e.key.keysym.scancode)) Input::FeedKeyUp(*key);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            HandleController(e);
            break;
        case SDL_TEXTINPUT:
            if (textInput_ && onText) onText(e.text.text);
            break;
        case SDL_TEXTEDITING:
            if (textInput_ && onComposition) onComposition(e.edit.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            HandleMouse(e);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleFinger(e);
            break;
        default:
            break;
    }
}

void SdlWindow::HandleWindowEvent(const SDL_Event& e) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            SetBackground(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            SetBackground(false);
            PlaceInFrame();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            PlaceInFrame();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            Application::NotifyFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Releases that happen elsewhere never reach us; let nothing stay held.
            Input::Reset();
            finger_.reset();
            stick_.fill(false);
            dpad_.fill(false);
            Application::NotifyFocus(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            Application::Quit();
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            RememberWindowed();
            break;
        default:
            break;
    }
}

void SdlWindow::HandleKeyDown(const SDL_Event& e) {
    const SDL_Keycode sym = e.key.keysym.sym;
    const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    if (!e.key.repeat && (sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt))) {
        SetFullscreen(!IsFullscreen());
        if (sym != SDLK_F11) return;  // Alt+Enter is the window's, not the game's
    }
    if (const auto key = MapKey(sym, e.key.keysym.scancode)) {
        const bool editing = *key == Key::Backspace || *key == Key::Delete || *key == Key::Left ||
                             *key == Key::Right || *key == Key::Home || *key == Key::End;
        if (e.key.repeat && textInput_ && editing) Input::FeedKeyUp(*key);  // so that it goes down anew
        if (!e.key.repeat || (textInput_ && editing)) Input::FeedKeyDown(*key);
    }
}

// The mouse's left button is the pointer, unless a finger is (SDL also sends touches as mouse
// events, marked as such).
void SdlWindow::HandleMouse(const SDL_Event& e) {
    if (finger_) return;
    if (e.type == SDL_MOUSEMOTION) {
        if (e.motion.which != SDL_TOUCH_MOUSEID)
            Input::FeedPointerMove(
                WindowToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        return;
    }
    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
    const glm::vec2 at = WindowToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    if (e.type == SDL_MOUSEBUTTONDOWN)
        Input::FeedPointerDown(at);
    else
        Input::FeedPointerUp(at);
}

void SdlWindow::HandleController(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // `which` is the device index here, an instance id everywhere else.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                for (const auto& [known, controller] : controllers_)
                    if (known == id) {
                        SDL_GameControllerClose(c);  // announced twice: SDL keeps one count per open
                        return;
                    }
                controllers_.emplace_back(id, c);
                Log::Info(std::string("controller: ") +
                          (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?"));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
                if (it->first == e.cdevice.which) {
                    SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
                    controllers_.erase(it);
                    break;
                }
            // What it held is let go.
            for (std::size_t i = 0; i < 4; ++i) {
                const Key key = static_cast<Key>(static_cast<int>(Key::PadLeft) + static_cast<int>(i));
                if (stick_[i] || dpad_[i]) Input::FeedKeyUp(key);
                stick_[i] = dpad_[i] = false;
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const auto key = MapButton(e.cbutton.button);
            if (!key) break;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (*key >= Key::PadLeft && *key <= Key::PadDown) {
                // The d-pad and the stick share the direction: it is held while either holds it.
                const std::size_t i = PadIndex(*key);
                if (dpad_[i] == down) break;
                dpad_[i] = down;
                if (stick_[i]) break;
            }
            if (down)
                Input::FeedKeyDown(*key);
            else
                Input::FeedKeyUp(*key);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const int v = e.caxis.value;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                StickDirection(Key::PadLeft, v <= -StickPress || (stick_[0] && v < -StickRelease));
                StickDirection(Key::PadRight, v >= StickPress || (stick_[1] && v > StickRelease));
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {  // the stick's y grows downwards
                StickDirection(Key::PadUp, v <= -StickPress || (stick_[2] && v < -StickRelease));
                StickDirection(Key::PadDown, v >= StickPress || (stick_[3] && v > StickRelease));
            }
            break;
        }
        default:
            break;
    }
}

void SdlWindow::StickDirection(Key key, bool pushed) {
    const std::size_t i = PadIndex(key);
    if (stick_[i] == pushed) return;
    stick_[i] = pushed;
    if (dpad_[i]) return;
    if (pushed)
        Input::FeedKeyDown(key);
    else
        Input::FeedKeyUp(key);
}

// The first finger down is the pointer until it lifts; other fingers are ignored.
void SdlWindow::HandleFinger(const SDL_Event& e) {
    // Finger positions are 0…1 of the window, from the top.
    const glm::vec2 drawable = glm::vec2(DrawableSize());
    const glm::vec2 at{e.tfinger.x * drawable.x, (1.0f - e.tfinger.y) * drawable.y};
    const auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
    if (e.type == SDL_FINGERDOWN && !finger_ && !Input::PointerHeld()) {
        finger_ = id;
        Input::FeedPointerDown(at);
    } else if (finger_ && *finger_ == id) {
        if (e.type == SDL_FINGERMOTION) {
            Input::FeedPointerMove(at);
        } else if (e.type == SDL_FINGERUP) {
            Input::FeedPointerUp(at);
            finger_.reset();
        }
    }
}

}  // namespace engine
