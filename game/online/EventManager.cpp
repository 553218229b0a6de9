#include "game/online/EventManager.h"

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"

namespace tovira {

const std::array<std::string_view, 31> EventManager::EventList{
    "unlock_ship",
    "view_ship_info",
    "tap_play_start",
    "regist_user_name",
    "add_item_life",
    "add_item_attack",
    "tap_ranking",
    "stage_start",
    "use_item_attack",
    "start_boss",
    "clear_boss",
    "retire",
    "game_continue",
    "game_over",
    "ads_reward_continue_view",
    "ads_reward_continue_finish",
    "ads_reward_continue_close",
    "coin_get_double",
    "coin_get_single",
    "ads_reward_coin_double_view",
    "ads_reward_coin_double_finish",
    "ads_reward_coin_double_close",
    "ads_interstatial_home_view",
    "ads_interstatial_home_close",
    "first_open",
    "session_start",
    "app_update",
    "app_remove",
    "app_exception",
    "screen_view",
    "user_engagement",
};

void EventManager::Send(EVENT_TRIGGER trigger, const std::string& eventKey, int eventValue) {
    const std::string name(EventList[static_cast<std::size_t>(trigger)]);
    const std::string valueText = eventKey.empty() ? "" : std::to_string(eventValue);
    nlohmann::json fields{{"name", name}};
    if (!eventKey.empty()) fields[eventKey] = eventValue;
    engine::Trace::Write("analytics", fields);
    engine::Log::Info("<color=lime>LogEvent : af_" + name + " , " + eventKey + " , " + valueText +
                      "</color>");
}

}  // namespace tovira
