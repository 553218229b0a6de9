#pragma once

#include <array>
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
/// There is no queue and no busy guard: a `LoadScreen` during a switch restarts the fade-out
/// from clear towards the new screen and drops the pending end action. Callers keep their
/// own busy flags.
class ScreenManager : public SingletonComponent<ScreenManager> {
public:
    enum class ScreenNum : std::int32_t {
        Logo = 0,
        Title = 1,
        Game = 2,
        Ranking = 3,
        AppUpdate = 4,
        Debug = 5
    };
    static constexpr std::size_t ScreenCount = 6;
    /// "Logo", "Title", "Game", "Ranking", "AppUpdate", "Debug".
    static const char* ScreenName(ScreenNum num);

    /// Scene data: the parent of the screen objects, the cover, and one template per
    /// `ScreenNum`, each carrying a `ScreenBase`.
    engine::Ref<engine::SceneObject> screenParent;
    engine::Ref<Fade> fade;
    std::array<engine::Template, ScreenCount> screenList;

    /// Switches to `screenNum`; the cover takes `fadeTime` seconds (1 when ≤ 0) to become
    /// opaque and as long to clear. Returns at once.
    void LoadScreen(ScreenNum screenNum, float fadeTime);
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
    void OnFadeOutEnd();
    void OnFadeInEnd();

    engine::Ref<ScreenBase> screen;
    std::int32_t screenNum = 0;
    float fadeTime = 0.0f;
    bool isFirst = true;
};

}  // namespace tovira
