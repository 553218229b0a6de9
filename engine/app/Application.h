#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/app/SystemLanguage.h"

namespace engine {

/// What the program tells the engine about itself, once at start and before anything else.
/// The engine names no program: these fill the window's title, the version and where data
/// lives.
struct ApplicationSettings {
    /// The window's title.
    std::string title = "Application";
    std::string version = "0.0.0";
    /// The folder of the saved data under `$XDG_DATA_HOME` (or `~/.local/share`), and of the
    /// installed data under the program's `../share`.
    std::string folderName = "application";
    /// An environment variable that, when set and not empty, names the data folder.
    std::string dataPathVariable;
    /// The source tree's data folder, for builds run in place; empty when there is none.
    /// Used only by a program that runs from `buildDir`: an installed one never falls back
    /// to the build's folders.
    std::filesystem::path sourceDataDir;
    std::filesystem::path buildDir;
};

/// The running application: its settings, the device language, quitting, opening addresses,
/// focus and background notices, and the main-thread dispatcher.
class Application {
public:
    /// Replaces the settings; `Reset` keeps them, as they describe the program, not a run.
    static void Configure(ApplicationSettings settings);
    static const ApplicationSettings& Settings();
    /// The version the build was made from (`Settings().version`).
    static const std::string& Version();

    /// The device language: the `--language` override when one is set, else the first
    /// known language of `LANGUAGE` (a colon-separated list), else the locale (LC_ALL,
    /// LC_MESSAGES, LANG, in that order).
    static SystemLanguage DeviceLanguage();
    static void SetLanguageOverride(std::optional<SystemLanguage> language);
    /// Whether the language was given on the command line (it then wins over a saved choice).
    static bool HasLanguageOverride();

    /// Full screen, where a window can switch it: the window backend hands over how (the
    /// handler is empty headless and in tests, and `IsFullscreen` false).
    struct FullscreenControl {
        std::function<bool()> isOn;
        std::function<void(bool)> set;
    };
    static void SetFullscreenControl(FullscreenControl control);
    static bool CanSwitchFullscreen();
    static bool IsFullscreen();
    static void SetFullscreen(bool on);

    /// Asks the frame loop to stop after the current frame.
    static void Quit();
    static bool IsQuitRequested();

    /// Opens an http or https address in the user's browser, without a shell. Any other
    /// scheme, or an address with control characters, is refused (false) and logged, as is
    /// a browser that cannot be started at once. When the browser fails later, `onFailed`
    /// runs on the main thread at the start of a later frame.
    static bool OpenURL(const std::string& url, std::function<void()> onFailed = {});
    /// Where `OpenURL` hands addresses; tests and headless runs replace the browser.
    using UrlOpener = std::function<bool(const std::string& url)>;
    static void SetUrlOpener(UrlOpener opener);

    /// Focus and background notices from the backend; forwarded to the scene's components.
    static void NotifyFocus(bool focused);
    static void NotifyBackground(bool background);
    static void SetLifecycleListener(std::function<void(bool isFocus, bool value)> listener);

    /// Queues work to run on the main thread at the start of the next frame. Thread-safe.
    static void Dispatch(std::function<void()> work);
    /// Runs what was queued; called by the frame loop on the main thread.
    static void RunDispatched();
    static bool IsMainThread();
    /// Makes the calling thread the main thread (the thread that runs the frame loop).
    static void BindMainThread();

    /// Back to the starting state (for a new run or a test).
    static void Reset();
};

/// True for an address `OpenURL` accepts: http or https, a host, no spaces or control characters.
bool IsOpenableUrl(const std::string& url);

}  // namespace engine
