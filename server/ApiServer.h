#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/AccessLog.h"
#include "server/HttpServer.h"
#include "server/Metrics.h"
#include "server/PlayVerifier.h"
#include "server/RateLimiter.h"
#include "server/Store.h"
#include "server/TrustedProxies.h"
#include "server/VerifyQueue.h"

namespace tovira::server {

/// The HTTP API of tovira-server over one store (the routes are listed in server/README.md).
class ApiServer {
public:
    struct Settings {
        // Threads, queue, sizes and deadlines of the HTTP layer (see HttpServer::Limits).
        HttpServer::Limits http;
        // A client is a signed-in player (by its token) or, without a token, an address; each
        // may make `rateLimit` requests a second and `rateBurst` at once. All the players behind
        // one address together get `addressRateLimit`. 0 turns a limit off.
        double rateLimit = 20;
        double rateBurst = 40;
        double addressRateLimit = 200;
        double addressRateBurst = 400;
        int rankingCacheMs = 1000;  // how long one ranking answer is reused; 0 turns it off
        size_t maxDocumentBytes = 4096;
        // Events a player may send in an hour (a bucket of that many, refilled evenly); 0 turns
        // it off.
        double eventsPerHour = 6000;
        // Peers whose X-Forwarded-For names the client (and whose connections are not counted
        // per address, since every client behind them shares their address).
        TrustedProxies trustedProxies;

        // Verified plays. The program that replays each accepted game version's records, and
        // the limits of one replay.
        std::map<std::string, std::string> verifiers;
        PlayVerifier::Limits verifyLimits;
        // Replays at once (0: one per core) and uploads that may wait for one, each at most
        // `verifyQueueTimeout`; past it 503 with Retry-After.
        size_t verifyRunning = 0;
        size_t verifyWaiting = 16;
        std::chrono::milliseconds verifyQueueTimeout{30000};
        int64_t ticketSeconds = 7 * 24 * 3600;
        int maxOpenTickets = 32;
        size_t maxRecordBytes = 256 * 1024;
        // An upload sooner after its ticket than the game time its record claims, less
        // `playTimeToleranceShare` of that time and `playTimeToleranceSeconds`, is too fast.
        bool checkPlayTime = true;
        double playTimeToleranceShare = 0.10;
        double playTimeToleranceSeconds = 30;
        // A private server whose players are trusted: the document's PUT sets score and boss as
        // the device says, as before plays were verified.
        bool trustDocumentScores = false;
    };

    ApiServer(Store& store, Settings settings, AccessLog& log);
    ~ApiServer();

    /// Binds the address; false (and a note in the log) when it cannot. Port 0 takes a free one.
    bool Bind(const std::string& host, int port);
    int Port() const { return http_.Port(); }
    /// Serves until `Stop`; requests in flight are finished before it returns.
    void Serve();
    /// Safe from any thread, also before `Serve` has started.
    void Stop();

    Metrics& GetMetrics() { return metrics_; }
    /// Where routes are added: one call each, with its pattern and per-route options.
    HttpServer& Http() { return http_; }

private:
    struct Call;
    using Handler = void (ApiServer::*)(Call&);

    /// How a route's handler meets the token: looked up before it runs (then rate limited), or
    /// read by the handler itself with its own data in one read of the store, which may then be
    /// tried on the network thread first.
    enum class TokenLookup { Before, InHandler };
    void Route(const char* method, const char* pattern, Handler handler,
               HttpServer::RouteOptions options = {}, TokenLookup lookup = TokenLookup::Before);
    /// Runs the handler with the errors, log and rate limit every route shares.
    void Handle(Call& call, Handler handler, const std::string& route, bool operational, TokenLookup lookup);
    /// Whether the request is within its client's rate; otherwise answers 429.
    bool Admit(Call& call);
    /// Admit, once the bearer token (if any) has been looked up.
    bool Limit(Call& call);
    /// For a handler that reads the token itself: `read` with the bearer token's hash (nothing
    /// read without one); false when it would have had to wait.
    bool ReadWithToken(Call& call, TokenRead& out,
                       const std::function<TokenRead(const std::string& hash)>& read);
    /// Admits the request the usual way before refusing it (its token not read yet); false when
    /// it is refused or cannot be admitted without waiting.
    bool AdmitBeforeRefusing(Call& call);
    /// The user of the request's bearer token, or nothing after answering 401.
    bool Authenticate(Call& call);

    void SignUp(Call& call);
    void Me(Call& call);
    void Rotate(Call& call);
    void Revoke(Call& call);
    void ReadDocument(Call& call);
    void WriteDocument(Call& call);
    void Ranking(Call& call);
    void PublicRanking(Call& call);
    void Page(Call& call);
    /// The answer cached under `key` while it is fresh (or being refreshed by another
    /// request), else `build`'s, kept for `rankingCacheMs`.
    std::string Cached(const std::string& key, const std::function<std::string()>& build);
    void Place(Call& call);
    void Count(Call& call);
    void Config(Call& call);
    void Events(Call& call);
    void IssueTicket(Call& call);
    void UploadPlay(Call& call);
    void Replay(Call& call);
    void Health(Call& call);
    void Ready(Call& call);
    void ShowMetrics(Call& call);

    Store& store_;
    Settings settings_;
    AccessLog& log_;
    Metrics metrics_;
    RateLimiter limiter_;
    RateLimiter addressLimiter_;
    RateLimiter eventQuota_;
    // Until when /readyz says the disk is full: set by a write that failed for want of space,
    // cleared by one that succeeds.
    std::atomic<int64_t> diskFullUntilMs_{0};
    HttpServer http_;
    PlayVerifier verifier_;
    VerifyQueue verifyQueue_;

    struct CachedRanking {
        std::string body;
        std::chrono::steady_clock::time_point expires;
        bool refreshing = false;  // one request queries anew while the others get this body
    };
    std::mutex rankingMutex_;
    std::unordered_map<std::string, CachedRanking> rankingCache_;
};

}  // namespace tovira::server
