/*
 * Turns game events into calls to the analytics and attribution services and writes a trace line
 * for each. Send filters out play events during a watched play, then reports to analytics if the
 * cloud is up and to attribution in either case. SendDefault goes straight to attribution and
 * serves the two events raised here: a new push token and the return from the background. The
 * component also owns one token listener, which it replaces on re-registration and removes on
 * destruction.
 */
#include "game/online/EventManager.h"

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "game/core/WatchedPlay.h"
#include "game/online/CloudManager.h"
#include "services/analytics/Analytics.h"
#include "services/attribution/Attribution.h"
#include "services/push/PushMessaging.h"

namespace tovira {

// Indexed by the enumerator's number, so the order must match EVENT_TRIGGER exactly: unlock_ship
// is 0 and user_engagement is 30. An entry inserted in just one of the two lists would send later
// events under a wrong name.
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

namespace {

// Without the event's id, which is random: one seed still gives one trace.
void Trace(const char* kind, const std::string& name, const nlohmann::json& params) {
    engine::Trace::Write("analytics", {{"kind", kind}, {"name", name}, {"params", params}});
}

void Attribute(const std::string& name, const std::string& key, const std::string& valueText) {
    services::Attribution::Instance().TrackEvent(name, {{key, valueText}});
    Trace("attribution", name, {{key, valueText}});
}

}  // namespace

// A trigger missing from these cases counts as not belonging to a play, so a new play event must
// be added here or Send will report it during watched plays.
bool EventManager::OfThePlay(EVENT_TRIGGER trigger) {
    using T = EVENT_TRIGGER;
    switch (trigger) {
        case T::stage_start:
        case T::use_item_attack:
        case T::start_boss:
        case T::clear_boss:
        case T::retire:
        case T::game_continue:
        case T::game_over:
        case T::ads_reward_continue_view:
        case T::ads_reward_continue_finish:
        case T::ads_reward_continue_close:
        case T::coin_get_double:
        case T::coin_get_single:
        case T::ads_reward_coin_double_view:
        case T::ads_reward_coin_double_finish:
        case T::ads_reward_coin_double_close:
        case T::ads_interstatial_home_view:
        case T::ads_interstatial_home_close:
            return true;
        default:
            return false;
    }
}

void EventManager::Send(EVENT_TRIGGER trigger, const std::string& eventKey, int eventValue) {
    // A watched play is somebody else's record: its stages, bosses and ending are not the
    // player's, and counting them would report plays that were never made.
    if (WatchedPlay::watching && OfThePlay(trigger)) return;
    const std::string name(EventList[static_cast<std::size_t>(trigger)]);
    if (CloudManager::IsInit()) {
        std::optional<services::Analytics::Parameter> parameter;
        nlohmann::json params = nlohmann::json::object();
        if (!eventKey.empty()) {
            parameter = services::Analytics::Parameter{eventKey, eventValue};
            params[eventKey] = eventValue;
            engine::Log::Info("<color=aqua>LogEvent : " + name + " , " + eventKey + " , " +
                              std::to_string(eventValue) + "</color>");
        } else {
            engine::Log::Info("<color=aqua>LogEvent : " + name + "</color>");
        }
        services::Analytics::Instance().LogEvent(name, parameter);
        Trace("analytics", name, params);
    }
    // An empty key drops the value altogether. Send(stage_start, "stage", 3) gives analytics
    // stage_start with stage = 3, and attribution af_stage_start with "stage" mapped to the text
    // "3".
    const std::string valueText = eventKey.empty() ? "" : std::to_string(eventValue);
    const std::string prefixed = std::string(AttributionPrefix) + name;
    Attribute(prefixed, eventKey, valueText);
    engine::Log::Info("<color=lime>LogEvent : " + prefixed + " , " + eventKey + " , " + valueText +
                      "</color>");
}

void EventManager::SendDefault(EVENT_TRIGGER trigger) {
    const std::string prefixed =
        std::string(AttributionPrefix) + std::string(EventList[static_cast<std::size_t>(trigger)]);
    Attribute(prefixed, "", "");
    engine::Log::Info("<color=lime>LogEvent : " + prefixed + "</color>");
}

void EventManager::SetUninstallEvent() {
    // Zero means no listener. Removing the former one first keeps repeated calls from leaving two
    // listeners, which would send app_remove twice for one token.
    if (tokenListener != 0) services::PushMessaging::Instance().RemoveTokenListener(tokenListener);
    engine::Ref<EventManager> self(this);
    tokenListener = services::PushMessaging::Instance().AddTokenListener([self](const std::string&) {
        if (EventManager* e = self.Get()) e->OnTokenReceived();
    });
}

void EventManager::OnTokenReceived() { SendDefault(EVENT_TRIGGER::app_remove); }

void EventManager::ChangeBackgroundStatus(bool isBackground) {
    // Pause and focus notices can both report the same state; only a real change passes. Since the
    // flag starts false, a first foreground notice sends nothing.
    if (isBackground == _isBackground) return;
    if (isBackground) {
        engine::Log::Info("アプリがバックグラウンドへ");
    } else {
        engine::Log::Info("アプリがバックグラウンドから復帰");
        SendDefault(EVENT_TRIGGER::user_engagement);
    }
    _isBackground = isBackground;
}

void EventManager::OnDestroy() {
    if (tokenListener != 0) services::PushMessaging::Instance().RemoveTokenListener(tokenListener);
    tokenListener = 0;
}

}  // namespace tovira
