#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "game/core/SingletonComponent.h"

namespace tovira {

/// Reports what the player does to the analytics services. Nothing waits for a reply.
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

    static void Send(EVENT_TRIGGER trigger) { Send(trigger, "", 0); }
    /// An empty `eventKey` means the event has no parameter.
    static void Send(EVENT_TRIGGER trigger, const std::string& eventKey, int eventValue);
    /// To the attribution service only, with the map "" → "", whether or not the cloud is up.
    static void SendDefault(EVENT_TRIGGER trigger) {
        const std::string name = "af_" + std::string(EventList[static_cast<std::size_t>(trigger)]);
        engine::Trace::Write("analytics", {{"name", name}});
        engine::Log::Info("<color=lime>LogEvent : " + name + "</color>");
    }
};

}  // namespace tovira
