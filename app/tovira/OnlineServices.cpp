/*
 * Puts one set of implementations behind the four service interfaces, HTTP clients or local ones,
 * and takes them out again at the end. The HTTP clients share one session, which is also kept here
 * so that an analytics sink can be built on it later. Verified plays run on top of the chosen
 * services, so they are stopped before those are removed.
 */
#include "app/tovira/OnlineServices.h"

#include "engine/app/Log.h"
#include "game/play/VerifiedPlays.h"
#include "services/core/LocalCloud.h"
#include "services/database/DocumentDatabase.h"
#include "services/database/LocalDocumentDatabase.h"
#include "services/http/HttpDocumentDatabase.h"
#include "services/http/HttpEventSink.h"
#include "services/http/HttpPlays.h"
#include "services/http/HttpRemoteConfig.h"
#include "services/http/HttpSession.h"
#include "services/http/HttpSignIn.h"
#include "services/plays/LocalPlays.h"
#include "services/remoteconfig/LocalRemoteConfig.h"
#include "services/signin/LocalSignIn.h"
#include "services/signin/SignIn.h"

namespace tovira::app {
namespace {

// Stays null in a run without a server, which is how ServerEventSink tells the two cases apart.
std::shared_ptr<services::HttpSession>& Session() {
    static std::shared_ptr<services::HttpSession> session;
    return session;
}

}  // namespace

void UseOnlineServices(const std::filesystem::path& dataDir, const std::optional<std::string>& server) {
    // Opened in both cases, as the HTTP session is built on it too.
    auto cloud = services::LocalCloud::Open(dataDir);
    if (server) {
        auto session = std::make_shared<services::HttpSession>(*server, cloud);
        Session() = session;
        services::RemoteConfig::Use(std::make_shared<services::HttpRemoteConfig>(session));
        services::SignIn::Use(std::make_shared<services::HttpSignIn>(session));
        services::DocumentDatabase::Use(std::make_shared<services::HttpDocumentDatabase>(session));
        services::Plays::Use(std::make_shared<services::HttpPlays>(session));
        engine::Log::Info("Online services: tovira-server at " + *server);
        return;
    }
    services::RemoteConfig::Use(
        std::make_shared<services::LocalRemoteConfig>(dataDir / services::LocalRemoteConfig::FileName));
    services::SignIn::Use(std::make_shared<services::LocalSignIn>(cloud));
    services::DocumentDatabase::Use(std::make_shared<services::LocalDocumentDatabase>(cloud));
    services::Plays::Use(std::make_shared<services::LocalPlays>(cloud, dataDir));
}

void StartVerifiedPlays(const std::filesystem::path& dataDir, const std::optional<std::string>& server) {
    VerifiedPlays::Start(
        std::make_unique<services::TicketBox>(dataDir, server ? *server : "this device"),
        services::EventQueue::Open(dataDir, VerifiedPlays::QueueFileName, {"Plays", "play", "plays"}));
}

// Gives a sink only between UseOnlineServices with a server and StopOnlineServices; before, after
// or without a server it is null, so callers must check.
std::shared_ptr<services::EventSink> ServerEventSink() {
    if (!Session()) return nullptr;
    return std::make_shared<services::HttpEventSink>(Session());
}

void StopOnlineServices() {
    // The last plays go up while the session still stands (a verification takes a moment).
    VerifiedPlays::Stop(10.0);
    // Drops only this reference: the HTTP services hold the session too, as does a sink handed out
    // earlier, and it lives until the last of them goes.
    Session().reset();
    services::SignIn::Use(nullptr);
    services::DocumentDatabase::Use(nullptr);
    services::Plays::Use(nullptr);
    services::RemoteConfig::Use(nullptr);
}

}  // namespace tovira::app
