/*
 * Answers the game's HTTP requests: accounts, documents, rankings, plays, events and monitoring.
 * The constructor ties each path to a handler method. A request gets a Call on the stack and
 * passes through Handle, which works out the client address, applies the rate limits, runs the
 * handler and turns exceptions into error answers. Handlers that need a player start from
 * Authenticate, which only reads what Admit or ReadWithToken left in the Call, so one of those
 * must have run before. Requests share the limiters, the metrics, the queue for verifying, the
 * ranking cache under its mutex and the time until which the disk counts as full.
 */
#include "server/ApiServer.h"

#include <fmt/format.h>

#include <sodium.h>

#include <charconv>
#include <cmath>
#include <thread>

#include "server/RemoteConfig.h"
#include "server/Token.h"
#include "server/WebPage.h"

namespace tovira::server {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Wall-clock time, as these values go into the store and must still mean the same after a restart.
// NowMillis below uses the steady clock instead and serves only for spans within one run.
int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Compact, on one line. Bytes that are not valid UTF-8 become the replacement character; with the
// library's default handler, one bad name in the store would throw and cost the whole answer.
std::string Dump(const nlohmann::json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Sets status, body and type but leaves the headers alone, so a caller may set Retry-After or
// WWW-Authenticate before it answers.
void Reply(HttpResponse& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.body = Dump(body);
    res.contentType = "application/json";
}

void Fail(HttpResponse& res, int status, const std::string& message) {
    Reply(res, status, {{"error", message}});
}

/// The body as JSON, or nothing after answering 400.
std::optional<nlohmann::json> ParseBody(const HttpRequest& req, HttpResponse& res) {
    // The last argument turns parse exceptions off: bad input comes back as a discarded value. An
    // exception would end in Handle as a 500, though the fault is the client's.
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded()) {
        Fail(res, 400, "the body is not JSON (UTF-8)");
        return std::nullopt;
    }
    return body;
}

// Exact, lower-case match. The handlers rely on this check: once it passes, "by" is one of two
// plain words, which they put into cache keys and hand-written JSON without escaping.
std::optional<RankingField> ParseField(const std::string& text) {
    if (text == "score") return RankingField::Score;
    if (text == "boss") return RankingField::Boss;
    return std::nullopt;
}

std::string QueryOr(const HttpRequest& req, std::string_view name, std::string fallback) {
    const std::string* value = req.Query(name);
    return value ? *value : std::move(fallback);
}

}  // namespace

// What one request carries from step to step. It holds references, so it must not outlive the
// handler call. Route fills it by position, so a new or moved field has to be matched in both
// places there.
struct ApiServer::Call {
    const HttpRequest& req;
    HttpResponse& res;
    // Empty until Authenticate or SignUp sets it; Handle copies it into the response at the end,
    // for the access log.
    std::string userId;
    // The hash of the token that signed the player in, by which Rotate and Revoke name it to the
    // store.
    std::string tokenHash;
    std::string client;                     // the peer, or the client behind a trusted proxy
    std::optional<std::string> bearerHash;  // of a bearer token that is some user's
    std::optional<std::string> bearerUser;  // that user
    bool mayWait = true;                    // false on the network thread: nothing that waits
    bool wouldWait = false;                 // it gave up, as it had to wait: nothing answered
};

namespace {

// Steady, so that a change of the system time can neither stretch nor cut short the disk-full
// period. The number means nothing outside this process.
int64_t NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch())
        .count();
}

/// Every X-Forwarded-For line as one list: a proxy may add its own line below the client's.
std::string ForwardedFor(const HttpRequest& req) {
    std::string all;
    for (const auto& [name, value] : req.headers) {
        // The length is compared first because std::equal reads as many characters of the literal
        // as the name has: a longer name would run past its end. The cast is needed as
        // std::tolower is undefined for negative values. Two lines "a" and "b, c" give "a,b, c",
        // in the order received.
        if (name.size() != 15 || !std::equal(name.begin(), name.end(), "x-forwarded-for", [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            continue;
        }
        if (!all.empty()) all += ',';
        all += value;
    }
    return all;
}

// Behind a proxy many clients share one address, so the server's limit per address must not count
// the proxy's own. The function keeps its own copy of the proxies and so does not depend on the
// argument's lifetime. Without proxies the limits stay as they came.
HttpServer::Limits WithProxies(HttpServer::Limits limits, const TrustedProxies& proxies) {
    if (!proxies.Empty()) {
        limits.exemptFromAddressLimit = [proxies](const std::string& address) {
            return proxies.Contains(address);
        };
    }
    return limits;
}

}  // namespace

// The event quota is given per hour: 7200 becomes a rate of 2 a second with a burst of 7200, so a
// player may spend the hour's share at once. A verifyRunning of 0 means one verification at a time
// for each usable core.
ApiServer::ApiServer(Store& store, Settings settings, AccessLog& log)
    : store_(store),
      settings_(settings),
      log_(log),
      limiter_(settings.rateLimit, settings.rateBurst),
      addressLimiter_(settings.addressRateLimit, settings.addressRateBurst),
      eventQuota_(settings.eventsPerHour / 3600, settings.eventsPerHour),
      http_(WithProxies(settings.http, settings.trustedProxies)),
      verifier_(settings.verifiers, settings.verifyLimits),
      verifyQueue_(settings.verifyRunning > 0 ? settings.verifyRunning
                                              : static_cast<size_t>(HttpServer::UsableCores()),
                   settings.verifyWaiting, settings.verifyQueueTimeout) {
    // Metrics take the duration in seconds and the log in milliseconds: 0.25 is recorded as 0.25
    // and written as 250.
    http_.SetObserver([this](const HttpExchange& exchange) {
        metrics_.Record(exchange.route, exchange.status, exchange.seconds);
        log_.Write(exchange.client, exchange.method, exchange.route, exchange.status, exchange.seconds * 1000,
                   exchange.user);
    });

    Route("POST", "/v1/users", &ApiServer::SignUp);
    Route("GET", "/v1/users/me", &ApiServer::Me);
    Route("POST", "/v1/auth/rotate", &ApiServer::Rotate);
    Route("POST", "/v1/auth/revoke", &ApiServer::Revoke);
    Route("GET", "/v1/documents/{collection}/{id}", &ApiServer::ReadDocument);
    Route("PUT", "/v1/documents/{collection}/{id}", &ApiServer::WriteDocument);
    Route("GET", "/v1/ranking", &ApiServer::Ranking);
    // InHandler makes Handle skip Admit for this route and the next, so their handlers must apply
    // the limit themselves.
    Route("GET", "/v1/ranking/place", &ApiServer::Place, {}, TokenLookup::InHandler);
    Route("GET", "/v1/ranking/count", &ApiServer::Count, {}, TokenLookup::InHandler);
    Route("GET", "/v1/public/ranking", &ApiServer::PublicRanking);
    // Each web file gets a route of its own with the same handler; Page finds the file again by
    // the request's path.
    for (const WebFile& file : WebFiles()) Route("GET", std::string(file.path).c_str(), &ApiServer::Page);
    Route("POST", "/v1/plays", &ApiServer::IssueTicket);
    // Play records have a body limit of their own, apart from the one for documents.
    Route("PUT", "/v1/plays/{playId}", &ApiServer::UploadPlay,
          {.maxBodyBytes = settings.maxRecordBytes,
           .contentEncodings = {},
           .inlineHandler = false,
           .tryInline = {}});
    Route("GET", "/v1/replays/{replayId}", &ApiServer::Replay);
    Route("GET", "/v1/config", &ApiServer::Config);
    Route("POST", "/v1/events", &ApiServer::Events);
    // Health and metrics ask nothing of the store and may be answered inline. Readiness pings the
    // store, which can take time, and so does not ask for it.
    Route("GET", "/healthz", &ApiServer::Health,
          {.maxBodyBytes = {}, .contentEncodings = {}, .inlineHandler = true, .tryInline = {}});
    Route("GET", "/readyz", &ApiServer::Ready, {});
    Route("GET", "/metrics", &ApiServer::ShowMetrics,
          {.maxBodyBytes = {}, .contentEncodings = {}, .inlineHandler = true, .tryInline = {}});
}

ApiServer::~ApiServer() = default;

// Wraps a handler method into the function the HTTP server calls. A route that looks its token up
// in the handler also gets a tryInline variant: the same handler with mayWait false, which returns
// false when it had to give up. The pattern is copied into the lambdas, as they are kept longer
// than the argument.
void ApiServer::Route(const char* method, const char* pattern, Handler handler,
                      HttpServer::RouteOptions options, TokenLookup lookup) {
    // The operational routes answer the load balancer and the monitoring: never rate limited.
    std::string_view name = pattern;
    bool operational = name == "/healthz" || name == "/readyz" || name == "/metrics";
    if (lookup == TokenLookup::InHandler) {
        options.tryInline = [this, route = std::string(pattern), handler](const HttpRequest& req,
                                                                          HttpResponse& res) {
            Call call{req, res, {}, {}, {}, {}, {}, false, false};
            Handle(call, handler, route, false, TokenLookup::InHandler);
            return !call.wouldWait;
        };
    }
    http_.Route(method, pattern, std::move(options),
                [this, route = std::string(pattern), handler, operational, lookup](const HttpRequest& req,
                                                                                   HttpResponse& res) {
                    Call call{req, res, {}, {}, {}, {}, {}, true, false};
                    Handle(call, handler, route, operational, lookup);
                });
}

// The frame around each handler. With TokenLookup::Before it admits first and stops if Admit has
// already answered 429. Catch clauses are tried from the top, so the one for std::exception has to
// stay last, or it could take a store failure and answer 500 where 503 or 507 tells the client to
// retry.
void ApiServer::Handle(Call& call, Handler handler, const std::string& route, bool operational,
                       TokenLookup lookup) {
    const HttpRequest& req = call.req;
    HttpResponse& res = call.res;
    // The address the limits count by. It equals the peer's unless a trusted proxy passed on
    // another one, and only then is it put into the response.
    call.client = settings_.trustedProxies.ClientOf(req.client, ForwardedFor(req));
    if (call.client != req.client) res.client = call.client;
    try {
        // Inside the try: admitting looks the token up in the store, which may be away.
        if (!operational && lookup == TokenLookup::Before && !Admit(call)) return;
        (this->*handler)(call);
        // An attempt that gave up has answered nothing, so it must touch neither the disk-full
        // mark nor the user.
        if (call.wouldWait) return;
        // A change that succeeded ends the disk-full state at once, without waiting for the rest
        // of the 10 seconds. Reads prove nothing about free space and are left out.
        if (req.method != "GET" && res.status < 300) diskFullUntilMs_ = 0;
    } catch (const StoreFullError& error) {
        metrics_.CountStoreError();
        log_.Note("error", fmt::format("{} {}: {}", req.method, route, error.what()));
        // Ready answers 503 for the same 10 seconds that the client is told to wait. Each further
        // failure starts the period anew.
        diskFullUntilMs_ = NowMillis() + 10000;
        std::string client = res.client;
        // Drops whatever the handler had filled in before it failed, headers included. The client
        // address would go with it, so it is saved before and put back after.
        res = {};
        res.client = client;
        res.SetHeader("Retry-After", "10");
        Fail(res, 507, "the server's disk is full; retry later");
    } catch (const StoreError& error) {
        metrics_.CountStoreError();
        log_.Note("error", fmt::format("{} {}: {}", req.method, route, error.what()));
        std::string client = res.client;
        res = {};
        res.client = client;
        res.SetHeader("Retry-After", "1");
        Fail(res, 503, "the store is not answering; retry later");
    } catch (const std::exception& error) {
        log_.Note("error", fmt::format("{} {}: {}", req.method, route, error.what()));
        res = {};
        Fail(res, 500, "internal error");
    }
    // Runs after a caught failure too, so a request that broke off after signing in still carries
    // its user.
    res.user = call.userId;
}

bool ApiServer::Bind(const std::string& host, int port) {
    if (!http_.Bind(host, port)) {
        log_.Note("error", fmt::format("cannot listen on {}:{} (in use, or not an address of this machine)",
                                       host, port));
        return false;
    }
    return true;
}

void ApiServer::Serve() { http_.Serve(); }

void ApiServer::Stop() { http_.Stop(); }

// Looks the token up and then applies the limits. An unknown or malformed token is not refused
// here: the bearer fields stay empty, so routes open to anybody still answer, and Authenticate
// gives the 401 where a player is needed.
bool ApiServer::Admit(Call& call) {
    const std::string& header = call.req.Header("Authorization");
    if (header.starts_with("Bearer ")) {
        // Only a token some player holds has a bucket of its own: a made-up one would otherwise
        // be a fresh bucket each time, and is limited as no token at all.
        if (auto hash = Token::Hash(header.substr(7))) {
            if (auto user = store_.FindUser(*hash)) {
                call.bearerHash = std::move(hash);
                call.bearerUser = std::move(user);
            }
        }
    }
    return Limit(call);
}

// Hashes the token and lets the given read fetch user and data together. It returns false only
// when the read could not finish without waiting; the caller must then return without answering.
// Without a usable token it returns true and leaves "out" as it was: the caller goes on to Limit
// and Authenticate, and the latter refuses.
bool ApiServer::ReadWithToken(Call& call, TokenRead& out,
                              const std::function<TokenRead(const std::string& hash)>& read) {
    const std::string& header = call.req.Header("Authorization");
    if (!header.starts_with("Bearer ")) return true;
    auto hash = Token::Hash(header.substr(7));
    if (!hash) return true;
    out = read(*hash);
    if (!out.done) {
        call.wouldWait = true;
        return false;
    }
    if (out.userId) {
        call.bearerHash = std::move(hash);
        call.bearerUser = out.userId;
    }
    return true;
}

// For handlers that skip Admit and find a bad parameter before reading the token: even a 400 has
// to count against the rate limit. True means the caller may write its refusal; false means that a
// 429 is already written or that the attempt gave up.
bool ApiServer::AdmitBeforeRefusing(Call& call) {
    if (!call.mayWait) {
        call.wouldWait = true;  // the token's lookup alone is a read that may wait
        return false;
    }
    return Admit(call);
}

// Takes one request from the buckets and answers 429 when one is empty. The limiter's result is
// the seconds to wait, 0 when admitted. The prefixes "t" and "a" keep token hashes and addresses
// apart within one limiter.
bool ApiServer::Limit(Call& call) {
    int wait = 0;
    if (call.bearerHash) {
        // Keyed by the hash, so that no token is kept in clear even in memory.
        wait = std::max(limiter_.Admit("t" + *call.bearerHash), addressLimiter_.Admit(call.client));
    } else {
        wait = limiter_.Admit("a" + call.client);
    }
    if (wait == 0) {
        return true;
    }
    metrics_.CountRateLimited();
    call.res.SetHeader("Retry-After", std::to_string(wait));
    Fail(call.res, 429, "too many requests; retry later");
    call.res.route = "rate_limited";
    return false;
}

// Does no lookup of its own: it takes over the user found during admission, or answers 401. After
// false the response is complete and the handler must return at once.
bool ApiServer::Authenticate(Call& call) {
    const std::string& header = call.req.Header("Authorization");
    const std::optional<std::string>& hash = call.bearerHash;
    const std::optional<std::string>& user = call.bearerUser;  // looked up when admitted
    if (!user) {
        call.res.SetHeader("WWW-Authenticate", "Bearer");
        Fail(call.res, 401,
             header.empty() ? "sign in first: no bearer token" : "the token is unknown or revoked");
        return false;
    }
    call.userId = *user;
    call.tokenHash = *hash;
    return true;
}

// Needs no token. The store receives only the hash, so the clear token exists in this answer alone
// and cannot be read back later. The user is set after the store succeeded, so a failed sign-up is
// not logged under an id that was not created.
void ApiServer::SignUp(Call& call) {
    auto userId = Token::GenerateUserId();
    auto token = Token::Generate();
    store_.CreateUser(userId, *Token::Hash(token), NowMicros());
    call.userId = userId;
    Reply(call.res, 201, {{"userId", userId}, {"token", token}});
}

void ApiServer::Me(Call& call) {
    if (!Authenticate(call)) return;
    Reply(call.res, 200, {{"userId", call.userId}});
}

void ApiServer::Rotate(Call& call) {
    if (!Authenticate(call)) return;
    auto token = Token::Generate();
    // Admission found the token a moment ago, but a request running at the same time may have
    // rotated or revoked it since. The store has the last word, and the new token is sent only if
    // it replaced the old one.
    if (!store_.RotateToken(call.tokenHash, *Token::Hash(token))) {
        Fail(call.res, 401, "the token is unknown or revoked");
        return;
    }
    Reply(call.res, 200, {{"userId", call.userId}, {"token", token}});
}

void ApiServer::Revoke(Call& call) {
    if (!Authenticate(call)) return;
    store_.RevokeToken(call.tokenHash);
    // A 204 answer has no body.
    call.res.status = 204;
    call.res.body.clear();
}

void ApiServer::ReadDocument(Call& call) {
    if (!Authenticate(call)) return;
    if (call.req.Param("collection") != "Tovira") {
        Fail(call.res, 404, "no such collection");
        return;
    }
    if (call.req.Param("id") != call.userId) {
        Fail(call.res, 403, "a player reads only its own document");
        return;
    }
    auto document = store_.ReadDocument(call.userId);
    if (!document) {
        Fail(call.res, 404, "no document yet");
        return;
    }
    Reply(call.res, 200, document->ToJson(call.userId));
}

// The checks run from cheap to costly: path, size, JSON, then the document's fields. A document
// that claims another player gets 403 even if it has other faults, as the claim is tested before
// the parse error.
void ApiServer::WriteDocument(Call& call) {
    if (!Authenticate(call)) return;
    if (call.req.Param("collection") != "Tovira") {
        Fail(call.res, 404, "no such collection");
        return;
    }
    if (call.req.Param("id") != call.userId) {
        Fail(call.res, 403, "a player writes only its own document");
        return;
    }
    if (call.req.body.size() > settings_.maxDocumentBytes) {
        Fail(call.res, 413, fmt::format("a document is at most {} bytes", settings_.maxDocumentBytes));
        return;
    }
    auto body = ParseBody(call.req, call.res);
    if (!body) return;
    auto parsed = Document::FromJson(*body);
    if (parsed.claimedUserId && *parsed.claimedUserId != call.userId) {
        Fail(call.res, 403, "a player writes only its own document");
        return;
    }
    if (!parsed.document) {
        Fail(call.res, 400, parsed.error);
        return;
    }
    if (settings_.trustDocumentScores) {
        store_.WriteDocument(call.userId, *parsed.document, NowMicros());
        Reply(call.res, 200, parsed.document->ToJson(call.userId));
        return;
    }
    // What is stored can differ from what was sent, so the answer is built from the document the
    // store returns and not from the parsed one.
    Document stored = store_.WriteDocumentKeepingValues(call.userId, *parsed.document, NowMicros());
    Reply(call.res, 200, stored.ToJson(call.userId));
}

void ApiServer::Ranking(Call& call) {
    if (!Authenticate(call)) return;
    std::string by = QueryOr(call.req, "by", "score");
    auto field = ParseField(by);
    if (!field) {
        Fail(call.res, 400, "parameter \"by\" must be score or boss");
        return;
    }
    int limit = 1000;
    if (const std::string* limitText = call.req.Query("limit")) {
        const std::string& text = *limitText;
        // The whole text must be a number: "50x" stops before the end, an empty text is no number,
        // and 99999999999 overflows int and sets the error. The default of 1000 stays only when
        // the parameter is absent.
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
        if (error != std::errc() || end != text.data() + text.size() || limit < 1 || limit > 1000) {
            Fail(call.res, 400, "parameter \"limit\" must be an integer from 1 to 1000");
            return;
        }
    }
    // The key holds only checked values, such as "score/50", so this handler can create at most 2
    // x 1000 entries in a cache that removes none.
    call.res.body = Cached(fmt::format("{}/{}", by, limit), [&] {
        // Written out directly: the longest answer of the server, and building a tree of 1000
        // objects first costs more than the query. Texts still go through the JSON escaper.
        auto entries = store_.Ranking(*field, limit);
        std::string body;
        body.reserve(64 + entries.size() * 96);
        body += "{\"by\":\"" + by + "\",\"entries\":[";
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& entry = entries[i];
            if (i > 0) body += ',';
            // Doubled braces are fmt's way to write a single one. Dump adds the quotes around the
            // texts, so none are written here.
            body += fmt::format("{{\"userId\":{},\"name\":{},\"score\":{},\"boss\":{}", Dump(entry.userId),
                                Dump(entry.name), entry.score, entry.boss);
            if (entry.replayId) body += ",\"replayId\":" + Dump(*entry.replayId);
            body += '}';
        }
        body += "]}";
        return body;
    });
}

// Returns a kept body while it is fresh. Once it has expired, the first caller marks the entry and
// rebuilds it, while others still get the old body. The lock is not held during build, so a slow
// query does not block them. A key without an entry has nothing to mark, so callers arriving
// together each build it. With rankingCacheMs at 0, nothing is kept.
std::string ApiServer::Cached(const std::string& key, const std::function<std::string()>& build) {
    auto now = SteadyClock::now();
    if (settings_.rankingCacheMs > 0) {
        std::lock_guard guard(rankingMutex_);
        auto found = rankingCache_.find(key);
        if (found != rankingCache_.end() && (now < found->second.expires || found->second.refreshing)) {
            return found->second.body;
        }
        if (found != rankingCache_.end()) {
            found->second.refreshing = true;
        }
    }
    std::string body;
    try {
        body = build();
    } catch (...) {
        // Takes the mark back when the build fails. Otherwise later callers would see a refresh
        // under way and be served the old body for good.
        std::lock_guard guard(rankingMutex_);
        if (auto found = rankingCache_.find(key); found != rankingCache_.end())
            found->second.refreshing = false;
        throw;
    }
    if (settings_.rankingCacheMs > 0) {
        std::lock_guard guard(rankingMutex_);
        // The lifetime counts from before the build: with 1000 ms and a query of 300 ms, the entry
        // stays fresh for 700 ms more. Storing it also clears the refreshing mark.
        rankingCache_[key] = {body, now + std::chrono::milliseconds(settings_.rankingCacheMs), false};
    }
    return body;
}

// The ranking for anybody, without a token: the top of each board with places (equal values
// share one), names and values only. Cached as the players' ranking is, and rate limited per
// address as every request without a token.
void ApiServer::PublicRanking(Call& call) {
    constexpr int Top = 100;
    std::string by = QueryOr(call.req, "by", "score");
    auto field = ParseField(by);
    if (!field) {
        Fail(call.res, 400, "parameter \"by\" must be score or boss");
        return;
    }
    // The "public/" prefix keeps these bodies apart from the players' ranking, whose entries also
    // hold user ids.
    call.res.body = Cached("public/" + by, [&] {
        nlohmann::json entries = nlohmann::json::array();
        int place = 0;
        int64_t previous = -1;
        const auto ranking = store_.Ranking(*field, Top);
        for (size_t i = 0; i < ranking.size(); ++i) {
            const int64_t value = *field == RankingField::Score ? ranking[i].score : ranking[i].boss;
            // The place is the index of the first entry with this value, plus one: values 90, 90,
            // 70 get places 1, 1, 3. This needs equal values to stand next to each other.
            if (value != previous) place = static_cast<int>(i) + 1;
            previous = value;
            nlohmann::json entry = {{"place", place}, {"name", ranking[i].name}, {"value", value}};
            if (ranking[i].replayId) entry["replayId"] = *ranking[i].replayId;
            entries.push_back(std::move(entry));
        }
        return Dump({{"by", by}, {"entries", entries}});
    });
    // Browsers and shared caches may keep the answer for 5 seconds, on top of the age it already
    // had in the cache here.
    call.res.SetHeader("Cache-Control", "public, max-age=5");
}

// The ranking page and its style and script, from memory. The page draws names only as text;
// the policy forbids any script or style but these.
void ApiServer::Page(Call& call) {
    // The request's path is only compared with the built-in list and never used to open a file.
    for (const WebFile& file : WebFiles()) {
        if (file.path != call.req.path) continue;
        call.res.contentType = std::string(file.contentType);
        call.res.body = std::string(file.body);
        // 'self' without 'unsafe-inline' also blocks script and style written into the page
        // itself, so those must stay in files of their own. connect-src lets the script fetch data
        // from this server.
        call.res.SetHeader("Content-Security-Policy",
                           "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                           "img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
        call.res.SetHeader("X-Content-Type-Options", "nosniff");
        call.res.SetHeader("Cache-Control", "public, max-age=300");
        return;
    }
    Fail(call.res, 404, "no such page");
}

// The place and the count are the reads a player makes most: the token is read with the
// answer's data in one read of the store, and the answer is written out directly.
void ApiServer::Place(Call& call) {
    std::string by = QueryOr(call.req, "by", "score");
    auto field = ParseField(by);
    if (!field) {
        if (AdmitBeforeRefusing(call)) Fail(call.res, 400, "parameter \"by\" must be score or boss");
        return;
    }
    TokenRead read;
    if (!ReadWithToken(call, read, [&](const std::string& hash) {
            return store_.PlaceOfToken(hash, *field, call.mayWait);
        })) {
        return;
    }
    // Limit comes first so that requests without a valid token are counted too. It runs after the
    // read because only the read tells whether the token has a bucket of its own.
    if (!Limit(call) || !Authenticate(call)) return;
    call.res.status = 200;
    call.res.contentType = "application/json";
    if (!read.place) {
        call.res.body = fmt::format(R"({{"by":"{}","place":null,"value":0}})", by);
        return;
    }
    // The store counts the players ahead: 0 ahead is place 1, 4 ahead is place 5.
    call.res.body =
        fmt::format(R"({{"by":"{}","place":{},"value":{}}})", by, read.place->ahead + 1, read.place->value);
}

void ApiServer::Count(Call& call) {
    std::string by = QueryOr(call.req, "by", "score");
    auto field = ParseField(by);
    if (!field) {
        if (AdmitBeforeRefusing(call)) Fail(call.res, 400, "parameter \"by\" must be score or boss");
        return;
    }
    const std::string text = QueryOr(call.req, "above", "");
    int64_t above = 0;
    // Negative numbers are accepted. The parse must reach the end of the text, so "12a" is
    // refused, as is a number too large for 64 bits.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), above);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        if (AdmitBeforeRefusing(call)) Fail(call.res, 400, "parameter \"above\" must be an integer");
        return;
    }
    TokenRead read;
    if (!ReadWithToken(call, read, [&](const std::string& hash) {
            return store_.CountForToken(hash, *field, above, call.mayWait);
        })) {
        return;
    }
    if (!Limit(call) || !Authenticate(call)) return;
    call.res.status = 200;
    call.res.contentType = "application/json";
    call.res.body = fmt::format(R"({{"above":{},"by":"{}","count":{}}})", above, by, read.count);
}

// Asks for no player, so a game can read it before signing up. The rate limit still applies,
// through Admit.
void ApiServer::Config(Call& call) { Reply(call.res, 200, RemoteConfig::ToJson(store_.ConfigValues())); }

void ApiServer::Events(Call& call) {
    if (!Authenticate(call)) return;
    auto body = ParseBody(call.req, call.res);
    if (!body) return;
    auto batch = AnalyticsEvent::FromJson(*body);
    if (!batch.error.empty()) {
        Fail(call.res, 400, batch.error);
        return;
    }
    if (settings_.eventsPerHour > 0 && !batch.events.empty()) {
        // A batch costs as many units as it has events and is taken or refused as a whole. The
        // charge comes before storing, so events that turn out to be duplicates count as well.
        int wait = eventQuota_.Admit(call.userId, RateLimiter::Clock::now(),
                                     static_cast<double>(batch.events.size()));
        if (wait > 0) {
            metrics_.CountRateLimited();
            call.res.SetHeader("Retry-After", std::to_string(wait));
            Fail(call.res, 429,
                 fmt::format("a player may send {} events an hour; retry later", settings_.eventsPerHour));
            return;
        }
    }
    // The store returns how many events were new. If 10 are sent and 7 stored, the answer reports
    // 3 duplicates, so a client that retries can see that nothing was lost. An empty batch is
    // answered without asking the store.
    size_t stored = batch.events.empty() ? 0 : store_.AddEvents(call.userId, batch.events, NowMicros());
    Reply(call.res, 200,
          {{"received", batch.events.size()},
           {"stored", stored},
           {"duplicates", batch.events.size() - stored}});
}

namespace {

// For plays that are not accepted: 422 with a short fixed "reason" for programs beside the message
// for people. Changing a reason word changes the interface.
void Refuse(HttpResponse& res, const std::string& reason, const std::string& message) {
    Reply(res, 422, {{"error", message}, {"reason", reason}});
}

// What a client may name a ticket or a replay with: the ids this server makes, and a little more.
bool IsId(const std::string& text) {
    // Checked before the store is asked, so an empty or overlong id costs no query. The cast is
    // needed as std::isalnum is undefined for negative values.
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// An unkeyed BLAKE2b hash of the record as hexadecimal: 32 bytes become 64 digits, and the buffer
// has one more place for the zero that sodium_bin2hex writes. It lets a retry be told from a
// different record without comparing whole records.
std::string RecordDigest(const std::string& record) {
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(record.data()),
                       record.size(), nullptr, 0);
    char hex[sizeof hash * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Used for the first answer and for a retry, so both have the same form. "replayId" is left out,
// not null, when there is none.
nlohmann::json PlayAnswer(int32_t score, int32_t boss, bool best,
                          const std::optional<std::string>& replayId) {
    nlohmann::json answer = {{"score", score}, {"boss", boss}, {"best", best}};
    if (replayId) answer["replayId"] = *replayId;
    return answer;
}

}  // namespace

void ApiServer::IssueTicket(Call& call) {
    if (!Authenticate(call)) return;
    if (!call.req.body.empty()) {
        auto body = ParseBody(call.req, call.res);
        if (!body) return;
        if (!body->is_object() || !body->empty()) {
            Fail(call.res, 400, "a ticket is asked for with an empty body or {}");
            return;
        }
    }
    // May be called again at will: libsodium returns 1 when it is already initialised, and only a
    // negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    PlayTicket ticket;
    ticket.playId = Token::GenerateUserId();
    ticket.userId = call.userId;
    // randombytes_uniform gives 0 to 2147483646, so the seed lies between 1 and 2147483647: never
    // zero or negative, and still within int32_t.
    ticket.seed = static_cast<int32_t>(randombytes_uniform(2147483647u)) + 1;
    ticket.issuedAt = NowSeconds();
    ticket.expiresAt = ticket.issuedAt + settings_.ticketSeconds;
    // The store itself applies the limit on open tickets as it issues one; false means that the
    // player holds too many and nothing was issued.
    if (!store_.IssueTicket(ticket, settings_.maxOpenTickets)) {
        metrics_.CountRateLimited();
        call.res.SetHeader("Retry-After", "3600");
        Fail(call.res, 429,
             fmt::format("a player may hold {} unused tickets; play or let some expire first",
                         settings_.maxOpenTickets));
        return;
    }
    Reply(call.res, 201, {{"playId", ticket.playId}, {"seed", ticket.seed}, {"expiresAt", ticket.expiresAt}});
}

// Turns an uploaded record into a stored result. The checks that need only the ticket and the
// record's header come first, and the costly verification runs last. Score and boss are taken from
// the verdict, never from a claim of the client.
void ApiServer::UploadPlay(Call& call) {
    if (!Authenticate(call)) return;
    const std::string& playId = call.req.Param("playId");
    const std::string& record = call.req.body;
    std::optional<PlayTicket> ticket;
    if (IsId(playId)) ticket = store_.FindTicket(playId);
    // Another player's ticket gets the same answer as one that does not exist, so the answer does
    // not reveal which ids are in use.
    if (!ticket || ticket->userId != call.userId) {
        Refuse(call.res, "ticket-unknown", "this server gave you no ticket of that id");
        return;
    }
    const std::string digest = RecordDigest(record);
    // Answers for a ticket already used. The same record gets its stored result; a different one
    // is refused, as a ticket counts for one play. Score, boss and best come from the ticket,
    // while the replay id is read anew and is the player's best of this moment.
    auto answerAgain = [&](const PlayTicket& used) {
        if (used.recordDigest != digest) {
            Refuse(call.res, "ticket-used", "this ticket's play was uploaded already, with another record");
            return;
        }
        // A retry after a lost answer: the same answer again.
        Reply(call.res, 200, PlayAnswer(used.score, used.boss, used.best, store_.BestReplayId(call.userId)));
    };
    // Stands before the expiry check, so a client whose answer was lost can still fetch its result
    // after the ticket has run out.
    if (ticket->used) {
        answerAgain(*ticket);
        return;
    }
    const int64_t now = NowSeconds();
    // The second of expiry itself is already too late.
    if (now >= ticket->expiresAt) {
        Refuse(call.res, "ticket-expired", "this ticket has expired; plays need a ticket of the last days");
        return;
    }
    const auto header = PlayVerifier::ReadHeader(record);
    if (!header) {
        Refuse(call.res, "unparsable", "the body is not a play record as the game writes it");
        return;
    }
    if (!verifier_.Accepts(header->version)) {
        const std::string accepted = verifier_.Accepted();
        Refuse(call.res, "version",
               fmt::format("the record is of game version {}; this server verifies {}", header->version,
                           accepted.empty() ? "no version" : accepted));
        return;
    }
    // Both seeds are the ticket's: a record free to pick the game's own numbers could search for
    // the drops and the enemy fire that suit it.
    if (header->courseSeed != ticket->seed || header->randomSeed != ticket->seed) {
        Refuse(call.res, "seed", "the record was not played with this ticket's seed");
        return;
    }
    if (settings_.checkPlayTime) {
        const double claimed = static_cast<double>(header->ticks) / 60.0;
        // Ticks count as 60 a second. With a share of 0.1 and 30 seconds of tolerance, for
        // example, 36000 ticks claim 600 s and at least 600 - 60 - 30 = 510 s must have passed
        // since the ticket: 500 is refused, 510 goes on.
        const double least =
            claimed - claimed * settings_.playTimeToleranceShare - settings_.playTimeToleranceSeconds;
        if (static_cast<double>(now - ticket->issuedAt) < least) {
            Refuse(call.res, "too-fast",
                   fmt::format("the record claims {:.0f} s of play, more than the {} s since its ticket",
                               claimed, now - ticket->issuedAt));
            return;
        }
    }
    PlayVerifier::Verdict verdict;
    {
        // The turn is held only to the end of this block, so the place is free again before the
        // result is written to the store. An empty turn means none came free in time; the ticket
        // is still unused and the upload can be repeated.
        auto turn = verifyQueue_.Wait();
        if (!turn) {
            call.res.SetHeader("Retry-After", "5");
            Fail(call.res, 503, "every verifier is busy; retry later");
            return;
        }
        verdict = verifier_.Verify(record);
    }
    if (!verdict.verified) {
        using Refusal = PlayVerifier::Refusal;
        // Refusals without a word of their own here are reported as "rejected".
        const char* reason = verdict.refusal == Refusal::Unparsable ? "unparsable"
                             : verdict.refusal == Refusal::Version  ? "version"
                             : verdict.refusal == Refusal::Tables   ? "tables"
                                                                    : "rejected";
        Refuse(call.res, reason, verdict.reason);
        return;
    }
    // Verification takes time, so two uploads of one ticket can both have passed the check for use
    // above. The store decides which one counts; the other gets no outcome. The generated id is a
    // fresh one for the replay.
    auto outcome = store_.UseTicket(playId, call.userId, digest, verdict.score, verdict.boss, record,
                                    Token::GenerateUserId(), NowMicros());
    if (!outcome) {
        // Another upload of this ticket was stored first.
        if (auto used = store_.FindTicket(playId); used && used->used) {
            answerAgain(*used);
            return;
        }
        Refuse(call.res, "ticket-unknown", "this server gave you no ticket of that id");
        return;
    }
    Reply(call.res, 200, PlayAnswer(verdict.score, verdict.boss, outcome->best, outcome->replayId));
}

// Any signed-in player may read any replay whose id it knows, not just its own.
void ApiServer::Replay(Call& call) {
    if (!Authenticate(call)) return;
    const std::string& replayId = call.req.Param("replayId");
    std::optional<std::string> record;
    if (IsId(replayId)) record = store_.ReadReplay(replayId);
    if (!record) {
        Fail(call.res, 404, "no such replay (a player's best play is kept until a better one)");
        return;
    }
    call.res.body = std::move(*record);
    call.res.contentType = "application/octet-stream";
}

// Tells only that the process answers; a failing store does not change it. Ready is the check that
// includes the store.
void ApiServer::Health(Call& call) {
    call.res.body = "ok\n";
    call.res.contentType = "text/plain";
}

void ApiServer::Ready(Call& call) {
    // Tested before the ping, so a store that answers but cannot write still counts as not ready.
    if (NowMillis() < diskFullUntilMs_) {
        call.res.status = 503;
        call.res.body = "the store's disk is full: writes fail\n";
        call.res.contentType = "text/plain";
        return;
    }
    try {
        store_.Ping();
        call.res.body = "ready\n";
        call.res.contentType = "text/plain";
    } catch (const StoreError& error) {
        // Caught here and not in Handle, so that the probe gets its plain text and a long outage
        // does not add a log note for each probe. The failure is still counted.
        metrics_.CountStoreError();
        call.res.status = 503;
        call.res.body = "the store is not answering\n";
        call.res.contentType = "text/plain";
    }
}

void ApiServer::ShowMetrics(Call& call) {
    call.res.body = metrics_.Render();
    // The type of the Prometheus text format, by which a scraper knows how to read the body.
    call.res.contentType = "text/plain; version=0.0.4";
}

}  // namespace tovira::server
