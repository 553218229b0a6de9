/*
 * Answers the game's HTTP API on top of the store. The constructor sets up the library and
 * registers the routes; Bind must succeed before Serve, which blocks until Stop. A matched request
 * passes the routing hook, the rate limit and then its handler, which signs the player in where
 * needed, checks the input and calls the store. What the log and the metrics need travels beside
 * it in a per-thread trace, which the logger reads and clears at the end. Store failures are
 * thrown and become answers in one place, the wrapper around the handlers.
 */
#include "server/ApiServer.h"

#include <httplib.h>

#include <fmt/format.h>

#include <charconv>

#include <sys/socket.h>

#include "server/RemoteConfig.h"
#include "server/Token.h"

namespace tovira::server {

namespace {

using SteadyClock = std::chrono::steady_clock;

// What the access log and the metrics need of the request being answered. httplib answers one
// request at a time on a thread, from the routing hook through the handler to the logger.
struct RequestTrace {
    SteadyClock::time_point start;
    // The registered pattern, "unmatched" or "rate_limited", not the path itself, so that the
    // documents of all players count as one route in the metrics.
    std::string route;
    std::string userId;
    std::optional<std::string> tokenHash;  // of a well-formed bearer token
};
// One per thread, so hooks and handlers share it without a lock. The thread goes on to other
// requests, so it has to be reset between them.
thread_local RequestTrace trace;

// Wall-clock time, for values the store keeps; durations and cache expiry use the steady clock,
// which does not jump when the system time is set.
int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Dump(const nlohmann::json& json) {
    // Messages may quote a client's bytes; with the default error handler, invalid UTF-8 would
    // throw here while an answer is being written.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Reply(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(Dump(body), "application/json");
}

void Fail(httplib::Response& res, int status, const std::string& message) {
    Reply(res, status, {{"error", message}});
}

// The probes and the metrics are exempt from the rate limit, so that monitoring still gets its
// answer under load.
bool IsOperational(const std::string& path) {
    return path == "/healthz" || path == "/readyz" || path == "/metrics";
}

/// The body as JSON, or nothing after answering 400.
std::optional<nlohmann::json> ParseBody(const httplib::Request& req, httplib::Response& res) {
    // The last argument turns exceptions off, so bad input comes back as a discarded value. A body
    // of plain `null` is valid JSON and passes; the callers' own checks refuse it.
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded()) {
        Fail(res, 400, "the body is not JSON (UTF-8)");
        return std::nullopt;
    }
    return body;
}

std::optional<RankingField> ParseField(const std::string& text) {
    if (text == "score") return RankingField::Score;
    if (text == "boss") return RankingField::Boss;
    return std::nullopt;
}

}  // namespace

// What a handler works on. The references last only as long as the request, and the user and token
// hash stay empty until Authenticate has returned true.
struct ApiServer::Call {
    const httplib::Request& req;
    httplib::Response& res;
    std::string userId;
    std::string tokenHash;
};

// Only prepares the server: no port is taken before Bind and no request is answered before Serve.
ApiServer::ApiServer(Store& store, Settings settings, AccessLog& log)
    : store_(store),
      settings_(settings),
      log_(log),
      limiter_(settings.rateLimit, settings.rateBurst),
      addressLimiter_(settings.addressRateLimit, settings.addressRateBurst),
      http_(std::make_unique<httplib::Server>()) {
    // At least one thread, even when the setting is 0 or negative. The library takes ownership of
    // the pool it is given by the bare `new`.
    int threads = std::max(1, settings_.threads);
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http_->set_payload_max_length(settings_.maxBodyBytes);
    // Headers and body go out in separate writes; without this the body waits for the
    // client's delayed acknowledgement (40 ms a request).
    http_->set_tcp_nodelay(true);
    http_->set_keep_alive_max_count(1000);
    // An idle connection holds its thread, and a stop waits for it: one second keeps both short.
    http_->set_keep_alive_timeout(1);
    http_->set_read_timeout(5, 0);
    http_->set_write_timeout(10, 0);

    // The library listens with a backlog of 5, too few for many players connecting at once (the
    // kernel then resets connections): the socket is noted here and its backlog raised in Bind.
    http_->set_socket_options([this](int sock) {
        // This callback replaces the library's own socket options, so address reuse has to be set
        // here; without it a restart could fail to bind while old connections linger.
        int on = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        listenSocket_ = sock;
    });

    http_->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        // Starts the clock and assumes no route will match; the route wrapper overwrites the name
        // when one does.
        trace = {SteadyClock::now(), "unmatched", {}, {}};
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library calls this for the handlers' own error answers as well; only those without a
        // body are filled in, so that a specific message is kept.
        if (res.body.empty()) {
            Fail(res, res.status,
                 res.status == 404 ? "no such route" : fmt::format("HTTP error {}", res.status));
        }
    });
    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        // A request refused before the routing hook ran has no start time; without this its
        // duration would be counted from the clock's epoch.
        if (trace.start == SteadyClock::time_point{}) {
            trace.start = SteadyClock::now();
        }
        double seconds = std::chrono::duration<double>(SteadyClock::now() - trace.start).count();
        metrics_.Record(trace.route, res.status, seconds);
        log_.Write(req.remote_addr, req.method, trace.route, res.status, seconds * 1000, trace.userId);
        trace = {};
    });

    Route("POST", "/v1/users", "/v1/users", &ApiServer::SignUp);
    Route("GET", "/v1/users/me", "/v1/users/me", &ApiServer::Me);
    Route("POST", "/v1/auth/rotate", "/v1/auth/rotate", &ApiServer::Rotate);
    Route("POST", "/v1/auth/revoke", "/v1/auth/revoke", &ApiServer::Revoke);
    // The two groups arrive in the handlers as matches[1], the collection, and matches[2], the id.
    // Neither can contain a slash, so a longer path matches no route.
    Route("GET", R"(/v1/documents/([^/]+)/([^/]+))", "/v1/documents/{collection}/{id}",
          &ApiServer::ReadDocument);
    Route("PUT", R"(/v1/documents/([^/]+)/([^/]+))", "/v1/documents/{collection}/{id}",
          &ApiServer::WriteDocument);
    Route("GET", "/v1/ranking", "/v1/ranking", &ApiServer::Ranking);
    Route("GET", "/v1/ranking/place", "/v1/ranking/place", &ApiServer::Place);
    Route("GET", "/v1/ranking/count", "/v1/ranking/count", &ApiServer::Count);
    Route("GET", "/v1/config", "/v1/config", &ApiServer::Config);
    Route("POST", "/v1/events", "/v1/events", &ApiServer::Events);
    Route("GET", "/healthz", "/healthz", &ApiServer::Health);
    Route("GET", "/readyz", "/readyz", &ApiServer::Ready);
    Route("GET", "/metrics", "/metrics", &ApiServer::ShowMetrics);
}

ApiServer::~ApiServer() = default;

// Wraps a handler with what all routes share: the route name for the trace, the rate limit and the
// mapping of exceptions to answers. `route` is kept as a pointer, so it must outlive the server,
// as the string literals passed here do.
void ApiServer::Route(const char* method, const std::string& pattern, const char* route, Handler handler) {
    auto wrapped = [this, route, handler](const httplib::Request& req, httplib::Response& res) {
        trace.route = route;
        Call call{req, res, {}, {}};
        // Limited here, once the body has been read: refusing earlier would leave the body in a
        // kept-alive connection, to be read as the next request.
        if (!IsOperational(req.path) && !Admit(req, res)) {
            trace.route = "rate_limited";
            return;
        }
        try {
            (this->*handler)(call);
        } catch (const StoreError& error) {
            metrics_.CountStoreError();
            // The cause goes to the log only; the client gets a general text. A store failure is
            // answered 503 with a Retry-After, since it may pass, and other exceptions 500.
            log_.Note("error", fmt::format("{} {}: {}", req.method, route, error.what()));
            res.set_header("Retry-After", "1");
            Fail(res, 503, "the store is not answering; retry later");
        } catch (const std::exception& error) {
            log_.Note("error", fmt::format("{} {}: {}", req.method, route, error.what()));
            Fail(res, 500, "internal error");
        }
    };
    std::string m = method;
    // A route with another method needs its own branch here, otherwise it is never registered.
    if (m == "GET") {
        http_->Get(pattern, wrapped);
    } else if (m == "POST") {
        http_->Post(pattern, wrapped);
    } else if (m == "PUT") {
        http_->Put(pattern, wrapped);
    }
}

bool ApiServer::Bind(const std::string& host, int port) {
    if (port == 0) {
        // Port 0 lets the system choose a free port; port_ then holds the real one. Both ways of
        // binding leave a value of 0 or less on failure.
        port_ = http_->bind_to_any_port(host);
    } else {
        port_ = http_->bind_to_port(host, port) ? port : -1;
    }
    // Calling listen again on a socket that already listens only changes its backlog, which the
    // kernel may cap lower.
    if (port_ > 0 && listenSocket_ >= 0) {
        ::listen(listenSocket_, 4096);
    }
    if (port_ <= 0) {
        log_.Note("error", fmt::format("cannot listen on {}:{} (in use, or not an address of this machine)",
                                       host, port));
        return false;
    }
    return true;
}

void ApiServer::Serve() { http_->listen_after_bind(); }

void ApiServer::Stop() {
    // Stop may be called repeatedly and from several threads; the lock and the flag let only the
    // first call act.
    std::lock_guard lock(stopMutex_);
    if (stopRequested_) {
        return;
    }
    stopRequested_ = true;
    if (http_->is_running()) {
        http_->stop();
    } else if (listenSocket_ >= 0) {
        // The library ignores a stop before it runs (a signal during start-up would be lost and
        // the server serve on): the socket is shut instead, so that Serve ends at its first accept.
        ::shutdown(listenSocket_, SHUT_RDWR);
    }
}

// Returns true when the request may go on; otherwise the 429 has been written already. It also
// leaves the token's hash in the trace for Authenticate, so a route exempt from the limit cannot
// sign a player in.
bool ApiServer::Admit(const httplib::Request& req, httplib::Response& res) {
    const std::string& header = req.get_header_value("Authorization");
    if (header.starts_with("Bearer ")) {
        // 7 is the length of "Bearer ". A malformed token yields no hash, and the request is then
        // counted as one without a token.
        trace.tokenHash = Token::Hash(header.substr(7));
    }
    int wait = 0;
    // The token has not been looked up yet, so its own limit says little about who is calling; the
    // address is therefore counted too. Both limiters are asked, and the longer wait wins: 2 and 5
    // seconds give 5.
    if (trace.tokenHash) {
        // Keyed by the hash, so that no token is kept in clear even in memory.
        wait = std::max(limiter_.Admit("t" + *trace.tokenHash), addressLimiter_.Admit(req.remote_addr));
    } else {
        // The prefixes "a" and "t" keep addresses and token hashes apart in the one limiter.
        wait = limiter_.Admit("a" + req.remote_addr);
    }
    if (wait == 0) {
        return true;
    }
    metrics_.CountRateLimited();
    res.set_header("Retry-After", std::to_string(wait));
    Fail(res, 429, "too many requests; retry later");
    return false;
}

// Looks the user up by the hash that Admit left in the trace. On false the 401 is already written,
// so a handler has only to return.
bool ApiServer::Authenticate(Call& call) {
    const std::string& header = call.req.get_header_value("Authorization");
    const std::optional<std::string>& hash = trace.tokenHash;
    std::optional<std::string> user;
    if (hash) {
        user = store_.FindUser(*hash);
    }
    if (!user) {
        call.res.set_header("WWW-Authenticate", "Bearer");
        Fail(call.res, 401,
             header.empty() ? "sign in first: no bearer token" : "the token is unknown or revoked");
        return false;
    }
    call.userId = *user;
    call.tokenHash = *hash;
    trace.userId = call.userId;
    return true;
}

void ApiServer::SignUp(Call& call) {
    auto userId = Token::GenerateUserId();
    auto token = Token::Generate();
    // The store receives only the hash; the token itself leaves in this one answer and cannot be
    // read back later.
    store_.CreateUser(userId, *Token::Hash(token), NowMicros());
    // Set by hand, since a sign-up does not pass through Authenticate and would be logged without
    // its user.
    trace.userId = userId;
    Reply(call.res, 201, {{"userId", userId}, {"token", token}});
}

void ApiServer::Me(Call& call) {
    if (!Authenticate(call)) return;
    Reply(call.res, 200, {{"userId", call.userId}});
}

void ApiServer::Rotate(Call& call) {
    if (!Authenticate(call)) return;
    auto token = Token::Generate();
    // The token was valid a moment ago in Authenticate, but a simultaneous rotate or revoke may
    // have removed it since, hence the second 401.
    if (!store_.RotateToken(call.tokenHash, *Token::Hash(token))) {
        Fail(call.res, 401, "the token is unknown or revoked");
        return;
    }
    Reply(call.res, 200, {{"userId", call.userId}, {"token", token}});
}

void ApiServer::Revoke(Call& call) {
    if (!Authenticate(call)) return;
    store_.RevokeToken(call.tokenHash);
    call.res.status = 204;
}

void ApiServer::ReadDocument(Call& call) {
    if (!Authenticate(call)) return;
    if (call.req.matches[1] != "Tovira") {
        Fail(call.res, 404, "no such collection");
        return;
    }
    // Refused before the store is asked, so the answer is the same whether or not the other player
    // has a document.
    if (call.req.matches[2] != call.userId) {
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

void ApiServer::WriteDocument(Call& call) {
    if (!Authenticate(call)) return;
    if (call.req.matches[1] != "Tovira") {
        Fail(call.res, 404, "no such collection");
        return;
    }
    if (call.req.matches[2] != call.userId) {
        Fail(call.res, 403, "a player writes only its own document");
        return;
    }
    // A limit of its own beside the payload limit on all requests, and tested before the body is
    // parsed.
    if (call.req.body.size() > settings_.maxDocumentBytes) {
        Fail(call.res, 413, fmt::format("a document is at most {} bytes", settings_.maxDocumentBytes));
        return;
    }
    auto body = ParseBody(call.req, call.res);
    if (!body) return;
    auto parsed = Document::FromJson(*body);
    // Comes before the parse error is looked at: a body that names another player gets 403 even if
    // the rest of it is faulty.
    if (parsed.claimedUserId && *parsed.claimedUserId != call.userId) {
        Fail(call.res, 403, "a player writes only its own document");
        return;
    }
    if (!parsed.document) {
        Fail(call.res, 400, parsed.error);
        return;
    }
    store_.WriteDocument(call.userId, *parsed.document, NowMicros());
    Reply(call.res, 200, parsed.document->ToJson(call.userId));
}

// Serves the list from a cache keyed by field and limit. When an entry expires, the first request
// to notice marks it as refreshing and queries the store, while the others still receive the old
// body. Before there is an entry, simultaneous requests each query the store.
void ApiServer::Ranking(Call& call) {
    if (!Authenticate(call)) return;
    std::string by = call.req.has_param("by") ? call.req.get_param_value("by") : "score";
    auto field = ParseField(by);
    if (!field) {
        Fail(call.res, 400, "parameter \"by\" must be score or boss");
        return;
    }
    int limit = 1000;
    if (call.req.has_param("limit")) {
        const std::string text = call.req.get_param_value("limit");
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
        // The number must fill the whole text: "10x" stops before the x and is refused, as are "0"
        // and "1001".
        if (error != std::errc() || end != text.data() + text.size() || limit < 1 || limit > 1000) {
            Fail(call.res, 400, "parameter \"limit\" must be an integer from 1 to 1000");
            return;
        }
    }
    // Both parts are validated by now, so the cache can hold at most 2 x 1000 keys.
    auto key = fmt::format("{}/{}", by, limit);
    // Taken before the query, so the lifetime includes it: with 1000 ms and a query of 300 ms, the
    // new body stays fresh for about 700 ms.
    auto now = SteadyClock::now();
    if (settings_.rankingCacheMs > 0) {
        // The lock ends with this block and is not held during the query, so other requests can
        // still read the cache.
        std::lock_guard guard(rankingMutex_);
        auto found = rankingCache_.find(key);
        if (found != rankingCache_.end() && (now < found->second.expires || found->second.refreshing)) {
            call.res.set_content(found->second.body, "application/json");
            return;
        }
        if (found != rankingCache_.end()) {
            found->second.refreshing = true;
        }
    }
    std::string body;
    try {
        // Written out directly: the longest answer of the server, and building a tree of 1000
        // objects first costs more than the query. Texts still go through the JSON escaper.
        auto entries = store_.Ranking(*field, limit);
        body.reserve(64 + entries.size() * 96);
        // `by` needs no escaping, since ParseField accepted only two fixed words.
        body += "{\"by\":\"" + by + "\",\"entries\":[";
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& entry = entries[i];
            if (i > 0) body += ',';
            body += fmt::format("{{\"userId\":{},\"name\":{},\"score\":{},\"boss\":{}}}", Dump(entry.userId),
                                Dump(entry.name), entry.score, entry.boss);
        }
        body += "]}";
    } catch (...) {
        // The mark must be taken back on failure; otherwise the old body would be served from then
        // on and no request would query again.
        std::lock_guard guard(rankingMutex_);
        if (auto found = rankingCache_.find(key); found != rankingCache_.end())
            found->second.refreshing = false;
        throw;
    }
    if (settings_.rankingCacheMs > 0) {
        std::lock_guard guard(rankingMutex_);
        rankingCache_[key] = {body, now + std::chrono::milliseconds(settings_.rankingCacheMs), false};
    }
    call.res.set_content(body, "application/json");
}

void ApiServer::Place(Call& call) {
    if (!Authenticate(call)) return;
    std::string by = call.req.has_param("by") ? call.req.get_param_value("by") : "score";
    auto field = ParseField(by);
    if (!field) {
        Fail(call.res, 400, "parameter \"by\" must be score or boss");
        return;
    }
    auto place = store_.Place(*field, call.userId);
    if (!place) {
        // A player without a place still gets 200, with a null place: it is a normal state, not an
        // error.
        Reply(call.res, 200, {{"by", by}, {"value", 0}, {"place", nullptr}});
        return;
    }
    // Places count from 1: with 4 players ahead the place is 5.
    Reply(call.res, 200, {{"by", by}, {"value", place->value}, {"place", place->ahead + 1}});
}

void ApiServer::Count(Call& call) {
    if (!Authenticate(call)) return;
    std::string by = call.req.has_param("by") ? call.req.get_param_value("by") : "score";
    auto field = ParseField(by);
    if (!field) {
        Fail(call.res, 400, "parameter \"by\" must be score or boss");
        return;
    }
    const std::string text = call.req.has_param("above") ? call.req.get_param_value("above") : "";
    int64_t above = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), above);
    // A negative bound is allowed; a missing one, trailing characters or a number beyond 64 bits
    // are refused.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        Fail(call.res, 400, "parameter \"above\" must be an integer");
        return;
    }
    Reply(call.res, 200, {{"by", by}, {"above", above}, {"count", store_.CountAbove(*field, above)}});
}

// Needs no sign-in, so a game can fetch its configuration before it has a user.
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
    // An empty batch skips the store. The difference from the count received is reported as
    // duplicates: 5 received and 3 stored give 2.
    size_t stored = batch.events.empty() ? 0 : store_.AddEvents(call.userId, batch.events, NowMicros());
    Reply(call.res, 200,
          {{"received", batch.events.size()},
           {"stored", stored},
           {"duplicates", batch.events.size() - stored}});
}

// Does not touch the store, so it tells only that the process answers; Ready is the one that
// depends on the store.
void ApiServer::Health(Call& call) { call.res.set_content("ok\n", "text/plain"); }

void ApiServer::Ready(Call& call) {
    try {
        store_.Ping();
        call.res.set_content("ready\n", "text/plain");
    } catch (const StoreError& error) {
        // Caught here and not in the route wrapper, so a failed probe is counted but adds no error
        // line to the log.
        metrics_.CountStoreError();
        call.res.status = 503;
        call.res.set_content("the store is not answering\n", "text/plain");
    }
}

void ApiServer::ShowMetrics(Call& call) {
    // The content type is that of the Prometheus text format.
    call.res.set_content(metrics_.Render(), "text/plain; version=0.0.4");
}

}  // namespace tovira::server
