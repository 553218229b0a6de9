#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game/core/SingletonComponent.h"

namespace tovira {

/// Reports what the player does to the analytics event service and the attribution service
/// (`services::Analytics`, `services::Attribution`), the return from the background, and the
/// push token as the uninstall event. Nothing waits for a reply. Each event sent is also a
/// trace line "analytics" with its service, name and parameters.
class EventManager : public SingletonComponent<EventManager> {
public:
    enum class EVENT_TRIGGER : int {
        unlock_ship = 0,
        view_ship_info,
        tap_play_start,
        regist_user_name,
        add_item_life,
        add_item_attack,
        tap_ranking,
        stage_start,
        use_item_attack,
        start_boss,
        clear_boss,
        retire,
        game_continue,
        game_over,
        ads_reward_continue_view,
        ads_reward_continue_finish,
        ads_reward_continue_close,
        coin_get_double,
        coin_get_single,
        ads_reward_coin_double_view,
        ads_reward_coin_double_finish,
        ads_reward_coin_double_close,
        ads_interstatial_home_view,
        ads_interstatial_home_close,
        first_open,
        session_start,
        app_update,
        app_remove,
        app_exception,
        screen_view,
        user_engagement,
    };

    /// The wire name of each event: the enumerator's own name.
    static const std::array<std::string_view, 31> EventList;
    /// Every event goes to the attribution service under this prefix.
    static constexpr std::string_view AttributionPrefix = "af_";

    static void Send(EVENT_TRIGGER trigger) { Send(trigger, "", 0); }
    /// To the analytics event service (when the cloud services are up) with the one integer
    /// parameter `eventKey` (none when it is empty), and to the attribution service as
    /// "af_" + name with the map `eventKey` → the value's text.
    static void Send(EVENT_TRIGGER trigger, const std::string& eventKey, int eventValue);
    /// The events a play sends (its stages, bosses, offers and ending), which a watched play
    /// does not.
    static bool OfThePlay(EVENT_TRIGGER trigger);
    /// To the attribution service only, with the map "" → "", whether or not the cloud is up.
    static void SendDefault(EVENT_TRIGGER trigger);

    /// Sends `app_remove` at every registration token of the push messaging service; the
    /// start-up screen calls it each time it runs.
    void SetUninstallEvent();
    /// The application went to the background (or lost focus), or came back: coming back
    /// sends `user_engagement`. A pause and a focus loss together count as one change.
    void ChangeBackgroundStatus(bool isBackground);
    bool IsBackground() const { return _isBackground; }

protected:
    void OnBackground(bool background) override { ChangeBackgroundStatus(background); }
    void OnFocus(bool focus) override { ChangeBackgroundStatus(!focus); }
    void OnDestroy() override;

private:
    void OnTokenReceived();

    bool _isBackground = false;
    int tokenListener = 0;
};

}  // namespace tovira
