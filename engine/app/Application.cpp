/*
 * Holds the process-wide services of the application in one `AppState`, which the static methods
 * read and change. Platform code plugs in callbacks for fullscreen, lifecycle and opening
 * addresses; when no opener is set, an address goes to `xdg-open`. Work from other threads enters
 * through `Dispatch` and runs when `RunDispatched` is called, which is also how a browser failure
 * gets back to its caller. The quit flag is atomic and the queue has a mutex; the other fields
 * have no lock.
 */
#include "engine/app/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/app/Log.h"

// POSIX leaves this declaration to the program. It is handed to the child so that `xdg-open` sees
// the same session variables.
extern char** environ;

namespace engine {
namespace {

struct AppState {
    ApplicationSettings settings;
    std::optional<SystemLanguage> languageOverride;
    Application::FullscreenControl fullscreen;
    std::atomic<bool> quit{false};
    Application::UrlOpener opener;
    // The first argument tells the kind of event, true for focus and false for background; the
    // second is the new state.
    std::function<void(bool, bool)> lifecycle;
    std::mutex dispatchMutex;
    std::deque<std::function<void()>> dispatched;
    // Starts as whichever thread first touches the state, until `BindMainThread` replaces it.
    std::thread::id mainThread = std::this_thread::get_id();
};

AppState& State() {
    static AppState state;
    return state;
}

// True means only that the process was started. A failure to start returns false without calling
// `onFailed`; a later failure is reported through `onFailed` alone.
bool OpenWithBrowser(const std::string& url, std::function<void()> onFailed) {
    // posix_spawnp runs xdg-open directly: the address is one argument, never shell text.
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        Log::Warning("OpenURL: could not start xdg-open; open " + url + " in a browser by hand");
        return false;
    }
    // Reap it in the background so no zombie is left; xdg-open fails when it finds no
    // browser that starts, which the caller hears of on the main thread.
    std::thread([pid, url, onFailed = std::move(onFailed)] {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return;
        // Only a normal exit with status 0 counts as success; a child killed by a signal goes on
        // to the warning.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        Log::Warning("OpenURL: no browser opened " + url + "; open it in a browser by hand");
        // The detached thread outlives the call, so it works on its own copies of the address and
        // the callback.
        if (onFailed) Application::Dispatch(onFailed);
    }).detach();
    return true;
}

}  // namespace

void Application::Configure(ApplicationSettings settings) { State().settings = std::move(settings); }
const ApplicationSettings& Application::Settings() { return State().settings; }
const std::string& Application::Version() { return State().settings.version; }

SystemLanguage Application::DeviceLanguage() {
    if (State().languageOverride) return *State().languageOverride;
    // LANGUAGE is the user's list of languages in order ("fr:ja"): its first one we know wins.
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string_view rest = list;
        while (!rest.empty()) {
            // With "fr:ja" the first pass tests "fr"; if that is unknown, `rest` becomes "ja". The
            // next search finds no colon, so `substr` takes all that is left and `rest` is then
            // emptied, which ends the loop.
            const auto colon = rest.find(':');
            const auto language = LanguageFromLocale(rest.substr(0, colon));
            if (language != SystemLanguage::Unknown) return language;
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    // The first of these that is set and not empty decides, even if its locale comes out as
    // `Unknown`; the later ones are then not looked at.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value) return LanguageFromLocale(value);
    }
    return SystemLanguage::English;
}

void Application::SetLanguageOverride(std::optional<SystemLanguage> language) {
    State().languageOverride = language;
}

bool Application::HasLanguageOverride() { return State().languageOverride.has_value(); }

void Application::SetFullscreenControl(FullscreenControl control) { State().fullscreen = std::move(control); }
// Both callbacks are needed. Without them `IsFullscreen` gives false and `SetFullscreen` does
// nothing.
bool Application::CanSwitchFullscreen() { return State().fullscreen.isOn && State().fullscreen.set; }
bool Application::IsFullscreen() { return CanSwitchFullscreen() && State().fullscreen.isOn(); }
void Application::SetFullscreen(bool on) {
    if (CanSwitchFullscreen()) State().fullscreen.set(on);
}

// Only raises a flag; the running loop has to ask `IsQuitRequested` and stop by itself.
void Application::Quit() { State().quit = true; }
bool Application::IsQuitRequested() { return State().quit; }

bool IsOpenableUrl(const std::string& url) {
    std::string rest;
    if (url.rfind("https://", 0) == 0) {
        rest = url.substr(8);
    } else if (url.rfind("http://", 0) == 0) {
        rest = url.substr(7);
    } else {
        return false;
    }
    if (rest.empty() || rest[0] == '/') return false;
    // The cast matters where `char` is signed: bytes of UTF-8 text from 0x80 up would be negative
    // and count as control characters.
    for (const char ch : url)
        if (const auto c = static_cast<unsigned char>(ch); c <= 0x20 || c == 0x7f) return false;
    return true;
}

// The check comes before the opener, so a replacement opener also gets only accepted addresses.
// `onFailed` is used only on the `xdg-open` path.
bool Application::OpenURL(const std::string& url, std::function<void()> onFailed) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("OpenURL refused \"" + url + "\": only http and https addresses are opened");
        return false;
    }
    if (State().opener) return State().opener(url);
    return OpenWithBrowser(url, std::move(onFailed));
}

void Application::SetUrlOpener(UrlOpener opener) { State().opener = std::move(opener); }

void Application::NotifyFocus(bool focused) {
    if (State().lifecycle) State().lifecycle(true, focused);
}

void Application::NotifyBackground(bool background) {
    if (State().lifecycle) State().lifecycle(false, background);
}

void Application::SetLifecycleListener(std::function<void(bool, bool)> listener) {
    State().lifecycle = std::move(listener);
}

void Application::Dispatch(std::function<void()> work) {
    std::lock_guard lock(State().dispatchMutex);
    State().dispatched.push_back(std::move(work));
}

void Application::RunDispatched() {
    // The queue is swapped out under the lock and run after its release. Work that calls
    // `Dispatch` therefore does not block on the mutex, and what it adds waits for the next
    // `RunDispatched`.
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(State().dispatchMutex);
        batch.swap(State().dispatched);
    }
    for (auto& work : batch) work();
}

bool Application::IsMainThread() { return std::this_thread::get_id() == State().mainThread; }
void Application::BindMainThread() { State().mainThread = std::this_thread::get_id(); }

// Settings and the main thread are kept. Work still waiting is dropped without being run.
void Application::Reset() {
    AppState& s = State();
    s.languageOverride.reset();
    s.quit = false;
    s.opener = nullptr;
    s.lifecycle = nullptr;
    s.fullscreen = {};
    std::lock_guard lock(s.dispatchMutex);
    s.dispatched.clear();
}

}  // namespace engine
