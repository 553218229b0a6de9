/*
 * Fills the global service slots the game calls through, and clears them at the end. The ad table
 * is loaded first, so a table that cannot be used returns an error before a slot is replaced.
 * Analytics and attribution share one delivery and one session id: what both report goes through
 * the same queue to the same sink. Stopping drains that delivery first, then clears the analytics,
 * attribution, advertising and push slots and lets go of the delivery itself.
 */
#include "app/tovira/PlatformServices.h"

#include <memory>

#include "engine/app/Log.h"
#include "engine/resources/Resources.h"
#include "services/advertising/Advertising.h"
#include "services/advertising/LocalAdvertising.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/EventDelivery.h"
#include "services/analytics/FileEventSink.h"
#include "services/analytics/LocalAnalytics.h"
#include "services/analytics/Uuid.h"
#include "services/attribution/Attribution.h"
#include "services/attribution/LocalAttribution.h"
#include "services/notifications/LocalNotificationScheduler.h"
#include "services/push/LocalPushMessaging.h"

namespace tovira::app {
namespace {

// Built on first use and shared by the two functions below. It is null until the services have
// been chosen and again once they are stopped, so callers test it before use.
std::shared_ptr<services::EventDelivery>& Delivery() {
    static std::shared_ptr<services::EventDelivery> delivery;
    return delivery;
}

}  // namespace

std::optional<std::string> UsePlatformServices(const std::filesystem::path& dataDir, AdsMode ads,
                                               std::shared_ptr<services::EventSink> sink) {
    std::string error;
    auto table = services::HouseAdConfig::Load(engine::Resources::PathOf("ads.json"), error);
    if (!table) return error;
    const auto mode = ads == AdsMode::Fail   ? services::LocalAdvertising::Mode::Fail
                      : ads == AdsMode::Slow ? services::LocalAdvertising::Mode::Slow
                                             : services::LocalAdvertising::Mode::House;
    services::Advertising::Use(std::make_shared<services::LocalAdvertising>(std::move(*table), mode));

    if (!sink) sink = std::make_shared<services::FileEventSink>(dataDir);
    Delivery() =
        std::make_shared<services::EventDelivery>(services::EventQueue::Open(dataDir), std::move(sink));
    const std::string session = services::NewUuid();
    services::Analytics::Use(std::make_shared<services::LocalAnalytics>(Delivery(), session));
    services::Attribution::Use(std::make_shared<services::LocalAttribution>(Delivery(), session));
    services::PushMessaging::Use(std::make_shared<services::LocalPushMessaging>());
    // A window run puts the desktop's in its place.
    services::NotificationScheduler::Use(std::make_shared<services::LocalNotificationScheduler>());
    // What an earlier run left queued goes first.
    Delivery()->Schedule();
    engine::Log::Info("Analytics: session " + session);
    return std::nullopt;
}

void StopPlatformServices() {
    // After a failed start there is no delivery: the drain is skipped and the calls below still
    // run.
    if (Delivery() && !Delivery()->Drain(5.0)) {
        // Counted after the drain, so the figure is what remained when the time was up.
        const std::string left = std::to_string(Delivery()->Queued()) + " event(s)";
        engine::Log::Warning(Delivery()->KeepsWhatIsLeft()
                                 ? "Analytics: " + left + " stay queued for the next run"
                                 : "Analytics: " + left +
                                       " could not be delivered and are lost, as the queue could "
                                       "not be written in this run");
    }
    services::Analytics::Use(nullptr);
    services::Attribution::Use(nullptr);
    services::Advertising::Use(nullptr);
    services::PushMessaging::Use(nullptr);
    Delivery().reset();
}

}  // namespace tovira::app
