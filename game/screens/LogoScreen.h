#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "game/screens/ScreenBase.h"

namespace tovira {

/// The start-up screen: shows the logo for at least `LogoTime` seconds of real time while the
/// cloud services start and the remote configuration is brought up to date, records the
/// installed version, then goes to the app-update notice when one is due, else to the title.
class LogoScreen : public ScreenBase {
public:
    static constexpr double LogoTime = 4.0;
    static constexpr double TimeOut = 15.0;

    /// The waiting indicator, shown when the cloud is slow.
    engine::Ref<engine::SceneObject> loading;
    /// Work to do once the logo is on screen (making what later screens need), so that it
    /// costs no time before the first picture. Scene data.
    std::function<void()> onShown;

    /// "1.2.3" → 10203; 0 when it is not one to three dot-separated numbers 0…99.
    static std::int32_t GetVersionNum(const std::string& versionStr);
    /// Whether the update notice is due, from the saved remote values and `appVersion`.
    static bool CheckAppUpdate(const std::string& appVersion);

    bool IsWaiting() const { return isWaiting; }

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    engine::Routine LogoWait();
    engine::Routine CloudInit();
    engine::Routine CheckRemoteConfig();
    void ShowLoading();

    bool isWaiting = false;
};

}  // namespace tovira
