#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/core/SingletonComponent.h"
#include "game/screens/Fade.h"
#include "game/screens/ScreenBase.h"

namespace tovira {

/// Owns the one screen shown at a time: a copy of a screen template under `screenParent`,
/// created when it is entered and destroyed when it is left, every switch behind `fade`.
///
/// The screens' flow is `ScreenChanges`; screens ask for the next one with `SwitchTo`, and
/// the table gives the fade. There is no queue and no busy guard: a switch during a switch
/// restarts the fade-out from clear towards the new screen and drops the pending end action.
/// Callers keep their own busy flags.
class ScreenManager : public SingletonComponent<ScreenManager> {
public:
    enum class ScreenNum : std::int32_t {
        Logo = 0,
        Title = 1,
        Game = 2,
        Ranking = 3,
        AppUpdate = 4,
        Debug = 5,
        Replay = 6
    };
    static constexpr std::size_t ScreenCount = 7;
    /// "Logo", "Title", "Game", "Ranking", "AppUpdate", "Debug", "Replay".
    static const char* ScreenName(ScreenNum num);

    /// One switch of screens, the seconds its cover takes each way, and what asks for it.
    struct ScreenChange {
        ScreenNum from;
        ScreenNum to;
        float fadeTime;
        const char* when;
    };
    /// Every switch of screens there is; the program starts on the logo. Any other switch is a
    /// fault: it is logged, and made with a one-second fade.
    static constexpr auto ScreenChanges = std::to_array<ScreenChange>({
        {ScreenNum::Logo, ScreenNum::Title, 1.0f, "the start-up work is done"},
        {ScreenNum::Logo, ScreenNum::AppUpdate, 0.5f, "the start-up finds a newer version of the game"},
        {ScreenNum::AppUpdate, ScreenNum::Title, 0.5f, "the player closes the update notice"},
        {ScreenNum::Title, ScreenNum::Game, 1.0f, "a ship is chosen and set sail"},
        {ScreenNum::Title, ScreenNum::Ranking, 1.0f, "the ranking button"},
        {ScreenNum::Title, ScreenNum::Debug, 1.0f, "the debug button, in a build that has the screen"},
        {ScreenNum::Game, ScreenNum::Title, 1.0f,
         "the play ends (after its game over, or left from the pause)"},
        {ScreenNum::Ranking, ScreenNum::Title, 1.0f, "the ranking's back button or the Back key"},
        {ScreenNum::Ranking, ScreenNum::Replay, 1.0f, "a row's watch button, once its play is downloaded"},
        {ScreenNum::Replay, ScreenNum::Ranking, 1.0f,
         "the watched play's back button, the Back key, or a moment after the play's end"},
        {ScreenNum::Debug, ScreenNum::Logo, 1.0f, "leaving the debug screen starts the game again"},
    });
    static constexpr const ScreenChange* FindScreenChange(ScreenNum from, ScreenNum to) {
        for (const ScreenChange& c : ScreenChanges)
            if (c.from == from && c.to == to) return &c;
        return nullptr;
    }

    /// Scene data: the parent of the screen objects, the cover, and one template per
    /// `ScreenNum`, each carrying a `ScreenBase`.
    engine::Ref<engine::SceneObject> screenParent;
    engine::Ref<Fade> fade;
    std::array<engine::Template, ScreenCount> screenList;

    /// Switches from the screen shown (or being switched to) to `to`, with the fade its row of
    /// `ScreenChanges` gives. Returns at once.
    void SwitchTo(ScreenNum to);
    /// Passes the exit request on to the current screen.
    void OnExit();

    /// The current screen; null before the first one is created.
    ScreenBase* Screen() const { return screen.Get(); }
    ScreenNum CurrentScreenNum() const { return static_cast<ScreenNum>(screenNum); }
    float FadeTime() const { return fadeTime; }
    bool IsFirst() const { return isFirst; }

protected:
    void OnStart() override;

private:
    friend struct ScreenManagerTestAccess;

    /// The switch itself: the cover takes `fadeTime` seconds (1 when ≤ 0) to become opaque and
    /// as long to clear.
    void LoadScreen(ScreenNum screenNum, float fadeTime);
    void OnFadeOutEnd();
    void OnFadeInEnd();

    engine::Ref<ScreenBase> screen;
    std::int32_t screenNum = 0;
    float fadeTime = 0.0f;
    bool isFirst = true;
};

}  // namespace tovira
