/*
 * Hands a newly made service to the `Use` of nine interfaces. A second call replaces them all with
 * new ones over a new store, so nothing carries over from the first.
 */
#include "services/core/InMemoryServices.h"

#include <memory>

#include "services/advertising/LocalAdvertising.h"
#include "services/analytics/FakeAnalytics.h"
#include "services/attribution/FakeAttribution.h"
#include "services/database/LocalDocumentDatabase.h"
#include "services/notifications/LocalNotificationScheduler.h"
#include "services/plays/LocalPlays.h"
#include "services/push/LocalPushMessaging.h"
#include "services/remoteconfig/LocalRemoteConfig.h"
#include "services/signin/LocalSignIn.h"
#include "services/store/DocumentStore.h"

namespace tovira::services {

void UseInMemoryServices() {
    // The document database, plays and sign-in must get this same store: with one each, what one
    // writes would be missing for the others. Their shared pointers keep it alive after this
    // function returns.
    std::shared_ptr<store::DocumentStore> cloud = store::DocumentStore::OpenMemory();
    Advertising::Use(std::make_shared<LocalAdvertising>(HouseAdConfig{}, LocalAdvertising::Mode::Fail));
    Analytics::Use(std::make_shared<FakeAnalytics>());
    Attribution::Use(std::make_shared<FakeAttribution>());
    DocumentDatabase::Use(std::make_shared<LocalDocumentDatabase>(cloud));
    NotificationScheduler::Use(std::make_shared<LocalNotificationScheduler>());
    Plays::Use(std::make_shared<LocalPlays>(cloud, std::nullopt));
    PushMessaging::Use(std::make_shared<LocalPushMessaging>());
    RemoteConfig::Use(std::make_shared<LocalRemoteConfig>(std::filesystem::path()));
    SignIn::Use(std::make_shared<LocalSignIn>(cloud));
}

}  // namespace tovira::services
