#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovira::server {

/// One request as a route's handler sees it: fully read and within every limit.
struct HttpRequest {
    std::string method;
    std::string path;    // without the query, as sent (never decoded: routes match segments)
    std::string client;  // the peer's address
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::pair<std::string, std::string>> query;   // decoded
    std::vector<std::pair<std::string, std::string>> params;  // the route's {names} in the path
    std::string body;

    /// The first header of that name (names compare without case), or empty.
    const std::string& Header(std::string_view name) const;
    /// The first query parameter of that name.
    const std::string* Query(std::string_view name) const;
    /// The path segment matched by `{name}` in the route.
    const std::string& Param(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string user;    // for the access log: the signed-in user answered, if any
    std::string route;   // for the access log and metrics, instead of the route's pattern
    std::string client;  // for the access log, instead of the peer (the client behind a proxy)

    void SetHeader(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
    }
};

/// What every answer the server sends is noted with (the handlers' own and the refusals of
/// the HTTP layer: 408, 413, 431, …). `route` is the route's pattern or "unmatched".
struct HttpExchange {
    const std::string& client;
    const std::string& method;
    const std::string& route;
    int status;
    double seconds;
    const std::string& user;
};

/// An HTTP/1.1 server driven by events: a fixed pool of network threads serves any number of
/// connections (an idle one costs a socket and a few kilobytes, no thread), and the handlers,
/// which may block on the store, run on a second fixed pool behind a bounded queue.
class HttpServer {
public:
    /// Every limit on what a client may send or hold. The defaults are safe on the open internet.
    struct Limits {
        int networkThreads = 0;      // 0: the number of cores, at most 16
        int handlerThreads = 16;     // threads running handlers (they block on the store), for reads
                                     // and as many for writes
        size_t handlerQueue = 1024;  // requests waiting for one, in each; past it 503
        std::chrono::milliseconds queueTimeout{5000};    // a request that waited longer for one: 503
        size_t maxHeaderBytes = 16 * 1024;               // request line and headers together; past it 431
        size_t maxHeaders = 100;                         // header lines; past it 431
        size_t maxBodyBytes = 1 << 20;                   // after de-chunking, unless the route says otherwise
        std::chrono::milliseconds headerTimeout{10000};  // the whole header block; then 408
        std::chrono::milliseconds bodyTimeout{30000};    // the whole body; then 408
        std::chrono::milliseconds idleTimeout{5000};     // a kept-alive connection between requests
        std::chrono::milliseconds writeTimeout{30000};   // an answer the client does not read
        std::chrono::milliseconds shutdownTimeout{10000};  // from Stop to exit, whatever clients do
        size_t maxConnectionsPerAddress = 256;
        size_t maxConnections = 16384;
        // Addresses not counted per address (the load balancers in front, whose connections
        // carry every client).
        std::function<bool(const std::string&)> exemptFromAddressLimit;
    };

    /// What a route accepts beyond the defaults.
    struct RouteOptions {
        std::optional<size_t> maxBodyBytes;         // instead of the server's
        std::vector<std::string> contentEncodings;  // accepted besides identity (the handler decodes)
        bool inlineHandler = false;                 // cheap, never blocks: runs on the network thread
        // Tried first on the network thread, where it answers (true) only what it can without
        // waiting for anything; false hands the request to the handlers as usual.
        std::function<bool(const HttpRequest&, HttpResponse&)> tryInline;
    };

    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    using Observer = std::function<void(const HttpExchange&)>;

    explicit HttpServer(Limits limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// `pattern` is a path whose segments are literal or `{name}` (one whole segment each). Add
    /// every route before `Serve`.
    void Route(std::string method, std::string pattern, RouteOptions options, Handler handler);
    /// Called after every answer, from any thread.
    void SetObserver(Observer observer);

    /// Binds and listens; false when it cannot. Port 0 takes a free one.
    bool Bind(const std::string& host, int port);
    int Port() const;
    /// Serves until `Stop`, then returns once the requests in flight are answered (or the
    /// shutdown timeout has passed).
    void Serve();
    /// Stops accepting, closes the idle connections and lets the busy ones finish. Safe from any
    /// thread, also before `Serve` has started.
    void Stop();

    /// The cores this process may run on (its affinity), at least 1.
    static int UsableCores();

    /// Connections open now (for tests and metrics).
    size_t OpenConnections() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tovira::server
