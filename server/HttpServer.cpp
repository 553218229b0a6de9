#include "server/HttpServer.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

namespace tovira::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

std::string_view View(beast::string_view text) { return {text.data(), text.size()}; }

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!query.empty()) {
        auto amp = query.find('&');
        auto part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (part.empty()) continue;
        auto eq = part.find('=');
        if (eq == std::string_view::npos) {
            pairs.emplace_back(Decode(part), std::string());
        } else {
            pairs.emplace_back(Decode(part.substr(0, eq)), Decode(part.substr(eq + 1)));
        }
    }
    return pairs;
}

std::vector<std::string> Segments(std::string_view path) {
    std::vector<std::string> segments;
    size_t start = 1;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        segments.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return segments;
}

std::string ErrorBody(const std::string& message) {
    return nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

int HttpServer::UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

namespace {

/// Runs the handlers, which may block on the store, off the network threads. Its queue is
/// bounded: a request that finds it full is refused rather than left to wait without end.
class HandlerPool {
public:
    HandlerPool(int threads, size_t capacity) : capacity_(capacity) {
        for (int i = 0; i < std::max(1, threads); ++i) {
            threads_.emplace_back([this] { Work(); });
        }
    }
    ~HandlerPool() { Stop(); }

    bool TrySubmit(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || jobs_.size() >= capacity_) return false;
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
        return true;
    }

    /// Runs what is queued, then joins.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& thread : threads_) {
            if (thread.joinable()) thread.join();
        }
    }

private:
    void Work() {
        // A step below the network threads: when the cores are busy with handlers, a network
        // thread still gets to read the next request and send the answers that are ready, so
        // that the slow requests cannot hold up every connection's input and output.
        setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    size_t capacity_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

struct RouteEntry {
    std::string method;
    std::string pattern;
    std::vector<std::string> segments;
    HttpServer::RouteOptions options;
    HttpServer::Handler handler;
};

const std::string kUnmatched = "unmatched";
constexpr int kAcceptsPerTurn = 32;
constexpr size_t kCutsPerTurn = 16;
const std::string kNobody;

}  // namespace

const std::string& HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (SameText(key, name)) return value;
    }
    return kNobody;
}

const std::string* HttpRequest::Query(std::string_view name) const {
    for (const auto& [key, value] : query) {
        if (key == name) return &value;
    }
    return nullptr;
}

const std::string& HttpRequest::Param(std::string_view name) const {
    for (const auto& [key, value] : params) {
        if (key == name) return value;
    }
    return kNobody;
}

class Connection;

class HttpServer::Impl {
public:
    explicit Impl(Limits limits)
        : limits_(limits),
          networkThreads_(limits.networkThreads > 0 ? limits.networkThreads : std::min(16, UsableCores())),
          acceptor_(ioc_),
          drainTimer_(ioc_),
          retryAccept_(ioc_),
          readPool_(limits.handlerThreads, limits.handlerQueue),
          writePool_(limits.handlerThreads, limits.handlerQueue) {
        largestBody_ = limits.maxBodyBytes;
    }
    ~Impl() {
        destroying_ = true;
        readPool_.Stop();
        writePool_.Stop();
    }

    const RouteEntry* Find(const std::string& method, std::string_view path, HttpRequest* request) const;
    void Observe(const HttpExchange& exchange) const {
        if (observer_) observer_(exchange);
    }

    void Accept();
    /// Takes in one accepted socket: admitted, or answered 503 when too many are open.
    void Welcome(tcp::socket socket);
    /// A connection past its deadline waits here for its 408; a few are answered each turn.
    void QueueCut(std::shared_ptr<Connection> connection);
    void CutSome();
    void BeginStop();
    /// Registers a new connection; false when it must be refused (503).
    bool Admit(const std::shared_ptr<Connection>& connection);
    void Forget(Connection* connection);
    void MarkIdle(Connection* connection, bool idle);

    // Declared before the io_context: the connections it still holds when it is destroyed
    // take themselves out of these.
    mutable std::mutex mutex_;
    std::list<Connection*> connections_;
    std::unordered_map<std::string, size_t> perAddress_;

    Limits limits_;
    int networkThreads_;
    std::vector<RouteEntry> routes_;
    size_t largestBody_ = 0;
    Observer observer_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> destroying_{false};
    int port_ = -1;

    asio::io_context ioc_;
    tcp::acceptor acceptor_;
    asio::steady_timer drainTimer_;
    asio::steady_timer retryAccept_;
    // Reads and writes wait in lanes of their own: a burst of writes, each waiting its turn
    // at the store, never holds up the reads behind it.
    HandlerPool readPool_;
    HandlerPool writePool_;

    // Declared after the io_context, so that the connections it still holds are gone before it.
    std::mutex cutMutex_;
    std::deque<std::shared_ptr<Connection>> cuts_;
    bool cutting_ = false;
};

/// One client connection: reads a request, answers it, reads the next (pipelined requests
/// wait in the buffer and are answered in order), all on its own strand.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(HttpServer::Impl& server, tcp::socket socket, std::string address)
        : server_(server),
          stream_(std::move(socket)),
          deadline_(stream_.get_executor()),
          address_(std::move(address)) {}

    ~Connection() { server_.Forget(this); }

    const std::string& Address() const { return address_; }

    void Start(bool refuse) {
        asio::post(stream_.get_executor(), [self = shared_from_this(), refuse] { self->Begin(refuse); });
    }

private:
    void Begin(bool refuse) {
        accepted_ = Clock::now();
        if (refuse) {
            Refuse(503, "too many connections; retry later", true);
            return;
        }
        WaitForRequest();
    }

public:
    /// Closes the connection when it sits between requests (or, stopping, before its request
    /// is complete); on its strand.
    void CloseIfIdle(bool alsoReadingHeader) {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this(), alsoReadingHeader] {
            if (self->phase_ == Phase::Waiting ||
                (alsoReadingHeader && (self->phase_ == Phase::Header || self->phase_ == Phase::Cut))) {
                self->Close();
            }
        });
    }

    // Guarded by the server's mutex.
    std::list<Connection*>::iterator place;
    bool idle = false;
    bool evicted = false;
    Clock::time_point idleSince;

private:
    enum class Phase { Waiting, Header, Body, Cut, Handling, Writing, Closing };

    void WaitForRequest() {
        phase_ = Phase::Waiting;
        if (server_.stopping_) {
            Close();
            return;
        }
        if (buffer_.size() > 0) {
            headerDeadline_ = Clock::now() + server_.limits_.headerTimeout;
            ReadHeader();
            return;
        }
        server_.MarkIdle(this, true);
        // A new connection must send its whole header within the header deadline; a kept-alive
        // one may stay quiet for the idle timeout, and its deadline starts at its first byte.
        if (fresh_) {
            SetDeadline(accepted_ + server_.limits_.headerTimeout);
        } else {
            SetDeadline(Clock::now() + server_.limits_.idleTimeout);
        }
        stream_.async_read_some(
            buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, size_t bytes) {
                self->buffer_.commit(bytes);
                self->server_.MarkIdle(self.get(), false);
                ec = self->Why(ec);
                if (ec) {
                    if (ec == beast::error::timeout && self->fresh_) {
                        self->AwaitCut("the request took too long to arrive");
                    } else {
                        self->Close();
                    }
                    return;
                }
                self->headerDeadline_ = self->fresh_ ? self->accepted_ + self->server_.limits_.headerTimeout
                                                     : Clock::now() + self->server_.limits_.headerTimeout;
                self->ReadHeader();
            });
    }

    void ReadHeader() {
        phase_ = Phase::Header;
        started_ = Clock::now();
        route_ = nullptr;
        method_.clear();
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.limits_.maxHeaderBytes));
        parser_->body_limit(server_.largestBody_);
        SetDeadline(headerDeadline_);
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->OnHeader(self->Why(ec)); });
    }

    /// The answer to a failed read; false when the client has simply gone.
    void OnReadError(beast::error_code ec) {
        if (ec == beast::error::timeout) {
            AwaitCut(phase_ == Phase::Body ? "the request's body took too long to arrive"
                                           : "the request's headers took too long to arrive");
        } else if (ec == http::error::header_limit) {
            Refuse(431, "the request's headers are too large", true);
        } else if (ec == http::error::body_limit) {
            Refuse(413, BodyTooLarge(), true);
        } else if (ec == http::error::end_of_stream || ec == asio::error::eof ||
                   ec == asio::error::connection_reset || ec == asio::error::operation_aborted ||
                   ec == http::error::partial_message) {
            Close();
        } else {
            Refuse(400, "the request is not well-formed HTTP/1.1 (" + ec.message() + ")", true);
        }
    }

    /// Past a deadline the connection reads nothing more; its 408 waits its turn with the others
    /// cut at the same moment (thousands opened together expire together), so that answering
    /// them all never stands in front of the live requests' reads and answers.
    void AwaitCut(std::string message) {
        phase_ = Phase::Cut;
        cutMessage_ = std::move(message);
        server_.QueueCut(shared_from_this());
    }

public:
    /// Sends the 408 of a connection cut at its deadline, on its strand (unless a stop closed it).
    void SendCut() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] {
            if (self->phase_ == Phase::Cut) self->Refuse(408, self->cutMessage_, true);
        });
    }

private:
    std::string BodyTooLarge() const {
        return "the body is larger than " + std::to_string(BodyLimit()) + " bytes";
    }

    size_t BodyLimit() const {
        if (route_ && route_->options.maxBodyBytes) return *route_->options.maxBodyBytes;
        return server_.limits_.maxBodyBytes;
    }

    void OnHeader(beast::error_code ec) {
        if (ec) {
            OnReadError(ec);
            return;
        }
        const auto& header = parser_->get();
        method_ = std::string(header.method_string());
        size_t count = std::distance(header.begin(), header.end());
        if (count > server_.limits_.maxHeaders) {
            Refuse(431,
                   "the request has more than " + std::to_string(server_.limits_.maxHeaders) + " headers",
                   true);
            return;
        }
        // The parser takes chunked only as the last coding; anything else is refused rather than
        // read in a way a proxy in front might not.
        size_t codings = 0;
        for (const auto& field : header) {
            if (field.name() == http::field::transfer_encoding) {
                ++codings;
                if (!SameText(Trim(View(field.value())), "chunked")) {
                    Refuse(501, "only the chunked transfer coding is accepted", true);
                    return;
                }
            }
        }
        if (codings > 1) {
            Refuse(400, "Transfer-Encoding is given more than once", true);
            return;
        }
        std::string_view target = View(header.target());
        auto question = target.find('?');
        route_ = server_.Find(method_, target.substr(0, question), nullptr);
        for (const auto& field : header) {
            if (field.name() != http::field::content_encoding) continue;
            auto coding = Trim(View(field.value()));
            if (coding.empty() || SameText(coding, "identity")) continue;
            bool accepted = route_ && std::any_of(route_->options.contentEncodings.begin(),
                                                  route_->options.contentEncodings.end(),
                                                  [&](const std::string& c) { return SameText(c, coding); });
            if (!accepted) {
                Refuse(415, "Content-Encoding " + std::string(coding) + " is not accepted here", true);
                return;
            }
        }
        if (auto length = parser_->content_length(); length && *length > BodyLimit()) {
            Refuse(413, BodyTooLarge(), true);
            return;
        }
        parser_->body_limit(BodyLimit());
        if (!parser_->is_done() && SameText(Trim(View(header[http::field::expect])), "100-continue")) {
            static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            // The request is in hand from here: a stop that comes before the write's completion
            // runs must not take it for a connection still reading its header and close it.
            phase_ = Phase::Body;
            SetDeadline(Clock::now() + server_.limits_.writeTimeout);
            asio::async_write(stream_, asio::buffer(kContinue),
                              [self = shared_from_this()](beast::error_code written, size_t) {
                                  if (written) {
                                      self->Close();
                                      return;
                                  }
                                  self->ReadBody();
                              });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        phase_ = Phase::Body;
        if (parser_->is_done()) {
            Dispatch();
            return;
        }
        SetDeadline(Clock::now() + server_.limits_.bodyTimeout);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, size_t) {
                             ec = self->Why(ec);
                             if (ec) {
                                 self->OnReadError(ec);
                                 return;
                             }
                             self->Dispatch();
                         });
    }

    void Dispatch() {
        phase_ = Phase::Handling;
        deadline_.cancel();
        auto& message = parser_->get();
        keepAlive_ = message.keep_alive();
        version_ = message.version();
        if (!route_) {
            HttpResponse response;
            response.status = 404;
            response.body = ErrorBody("no such route");
            Respond(std::move(response));
            return;
        }
        auto request = std::make_shared<HttpRequest>();
        request->method = method_;
        std::string_view target = View(message.target());
        auto question = target.find('?');
        request->path = std::string(target.substr(0, question));
        if (question != std::string_view::npos) request->query = ParseQuery(target.substr(question + 1));
        server_.Find(method_, request->path, request.get());
        request->client = address_;
        for (const auto& field : message) {
            request->headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        }
        request->body = std::move(message.body());
        const RouteEntry* route = route_;
        if (route->options.inlineHandler) {
            Respond(Run(*route, *request));
            return;
        }
        if (route->options.tryInline) {
            // Answered here, the request skips two hand-offs between threads, which cost more
            // than the cheapest reads themselves.
            HttpResponse response;
            bool answered = false;
            try {
                answered = route->options.tryInline(*request, response);
            } catch (const std::exception&) {
                answered = false;  // the handler will answer it, error or not
            }
            if (answered) {
                Respond(std::move(response));
                return;
            }
        }
        const auto queuedAt = Clock::now();
        const bool reads = method_ == "GET" || method_ == "HEAD";
        bool queued = (reads ? server_.readPool_ : server_.writePool_)
                          .TrySubmit([self = shared_from_this(), route, request, queuedAt] {
                              // A request that waited past the queue's timeout (the store slow or away) is
                              // answered busy rather than run for a client that has likely given up.
                              const bool stale = Clock::now() - queuedAt > self->server_.limits_.queueTimeout;
                              auto response =
                                  std::make_shared<HttpResponse>(stale ? Busy() : Run(*route, *request));
                              asio::post(self->stream_.get_executor(),
                                         [self, response] { self->Respond(std::move(*response)); });
                          });
        if (!queued) {
            Respond(Busy());
        }
    }

    static HttpResponse Busy() {
        HttpResponse response;
        response.status = 503;
        response.body = ErrorBody("the server is busy; retry later");
        response.SetHeader("Retry-After", "1");
        return response;
    }

    static HttpResponse Run(const RouteEntry& route, const HttpRequest& request) {
        HttpResponse response;
        try {
            route.handler(request, response);
        } catch (const std::exception&) {
            response = HttpResponse();
            response.status = 500;
            response.body = ErrorBody("internal error");
        }
        return response;
    }

    void Respond(HttpResponse response) {
        bool keep = keepAlive_ && !server_.stopping_;
        Send(std::move(response), keep, route_ ? route_->pattern : kUnmatched);
    }

    /// Answers and closes: the request cannot be read further (or never began).
    void Refuse(int status, const std::string& message, bool close) {
        HttpResponse response;
        response.status = status;
        response.body = ErrorBody(message);
        if (status == 503) response.SetHeader("Retry-After", "1");
        Send(std::move(response), !close, route_ ? route_->pattern : kUnmatched);
    }

    void Send(HttpResponse response, bool keep, const std::string& route) {
        phase_ = Phase::Writing;
        const std::string& label = response.route.empty() ? route : response.route;
        double seconds = std::chrono::duration<double>(
                             Clock::now() - (started_ == Clock::time_point{} ? accepted_ : started_))
                             .count();
        server_.Observe({response.client.empty() ? address_ : response.client, method_, label,
                         response.status, seconds, response.user});

        response_ = {};
        response_.version(version_ ? version_ : 11);
        response_.result(static_cast<unsigned>(response.status));
        if (!response.body.empty() || response.status != 204) {
            response_.set(http::field::content_type, response.contentType);
        }
        for (auto& [name, value] : response.headers) {
            response_.insert(name, value);
        }
        response_.body() = std::move(response.body);
        response_.keep_alive(keep);
        response_.prepare_payload();
        SetDeadline(Clock::now() + server_.limits_.writeTimeout);
        http::async_write(stream_, response_,
                          [self = shared_from_this(), keep](beast::error_code ec, size_t) {
                              if (ec) {
                                  self->Close();
                                  return;
                              }
                              if (!keep) {
                                  self->Linger();
                                  return;
                              }
                              self->fresh_ = false;
                              self->version_ = 0;
                              self->WaitForRequest();
                          });
    }

    /// Closes our side, then reads what the client still sends for a moment before closing, so
    /// that the answer reaches it instead of being lost to a reset.
    void Linger() {
        phase_ = Phase::Closing;
        beast::error_code ignored;
        stream_.shutdown(tcp::socket::shutdown_send, ignored);
        // Bounded in bytes and time (into one small buffer): enough for a client still sending
        // a body it was refused to reach its read, never a way to make the server take it all.
        lingerLeft_ = 2 << 20;
        SetDeadline(Clock::now() + std::chrono::seconds(2));
        Drain();
    }

    void Drain() {
        stream_.async_read_some(asio::buffer(drain_),
                                [self = shared_from_this()](beast::error_code ec, size_t bytes) {
                                    if (ec || self->timedOut_ || bytes >= self->lingerLeft_) {
                                        self->Close();
                                        return;
                                    }
                                    self->lingerLeft_ -= bytes;
                                    self->Drain();
                                });
    }

    void Close() {
        phase_ = Phase::Closing;
        beast::error_code ignored;
        deadline_.cancel();
        stream_.shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close(ignored);
    }

    /// The socket's operations are cancelled at `when`; their handlers then see a timeout.
    void SetDeadline(Clock::time_point when) {
        deadline_.expires_at(when);
        deadline_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec) return;  // moved or cancelled
            self->timedOut_ = true;
            beast::error_code ignored;
            self->stream_.cancel(ignored);
        });
    }

    /// What an operation's error means: a cancelled one after the deadline is a timeout.
    beast::error_code Why(beast::error_code ec) {
        if (timedOut_) {
            timedOut_ = false;
            if (ec) return beast::error::timeout;
        }
        return ec;
    }

    HttpServer::Impl& server_;
    tcp::socket stream_;
    asio::steady_timer deadline_;
    bool timedOut_ = false;
    std::string address_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    http::response<http::string_body> response_;
    const RouteEntry* route_ = nullptr;
    std::string method_;
    unsigned version_ = 0;
    bool keepAlive_ = false;
    bool fresh_ = true;
    Phase phase_ = Phase::Waiting;
    Clock::time_point accepted_;
    Clock::time_point started_;
    Clock::time_point headerDeadline_;
    std::string cutMessage_;
    size_t lingerLeft_ = 0;
    std::array<char, 4096> drain_{};
};

const RouteEntry* HttpServer::Impl::Find(const std::string& method, std::string_view path,
                                         HttpRequest* request) const {
    if (path.empty() || path.front() != '/') return nullptr;
    auto segments = Segments(path);
    for (const auto& route : routes_) {
        if (route.method != method || route.segments.size() != segments.size()) continue;
        bool matches = true;
        for (size_t i = 0; i < segments.size() && matches; ++i) {
            const auto& want = route.segments[i];
            bool isParam = want.size() > 2 && want.front() == '{' && want.back() == '}';
            matches = isParam ? !segments[i].empty() : want == segments[i];
        }
        if (!matches) continue;
        if (request) {
            for (size_t i = 0; i < segments.size(); ++i) {
                const auto& want = route.segments[i];
                if (want.size() > 2 && want.front() == '{') {
                    request->params.emplace_back(want.substr(1, want.size() - 2), segments[i]);
                }
            }
        }
        return &route;
    }
    return nullptr;
}

bool HttpServer::Impl::Admit(const std::shared_ptr<Connection>& connection) {
    std::lock_guard lock(mutex_);
    auto evictOldestIdle = [&](bool sameAddress) {
        Connection* oldest = nullptr;
        for (Connection* c : connections_) {
            if (!c->idle || c->evicted || (sameAddress && c->Address() != connection->Address())) continue;
            if (!oldest || c->idleSince < oldest->idleSince) oldest = c;
        }
        if (!oldest) return false;
        if (auto victim = oldest->weak_from_this().lock()) {
            oldest->evicted = true;
            victim->CloseIfIdle(false);
            return true;
        }
        return false;
    };
    bool admitted = true;
    size_t& mine = perAddress_[connection->Address()];
    bool exempt = limits_.exemptFromAddressLimit && limits_.exemptFromAddressLimit(connection->Address());
    if (!exempt && mine >= limits_.maxConnectionsPerAddress) {
        admitted = evictOldestIdle(true);
    }
    if (admitted && connections_.size() >= limits_.maxConnections) {
        admitted = evictOldestIdle(false);
    }
    ++mine;
    connection->place = connections_.insert(connections_.end(), connection.get());
    return admitted;
}

void HttpServer::Impl::Forget(Connection* connection) {
    std::lock_guard lock(mutex_);
    connections_.erase(connection->place);
    auto found = perAddress_.find(connection->Address());
    if (found != perAddress_.end() && --found->second == 0) {
        perAddress_.erase(found);
    }
    if (stopping_ && !destroying_ && connections_.empty()) {
        asio::post(ioc_, [this] { drainTimer_.cancel(); });
    }
}

void HttpServer::Impl::MarkIdle(Connection* connection, bool idle) {
    std::lock_guard lock(mutex_);
    connection->idle = idle;
    if (idle) connection->idleSince = Clock::now();
}

void HttpServer::Impl::Accept() {
    acceptor_.async_accept(asio::make_strand(ioc_), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || stopping_) {
            return;
        }
        if (ec) {
            // Out of descriptors, most likely: try again shortly rather than spin.
            retryAccept_.expires_after(std::chrono::milliseconds(50));
            retryAccept_.async_wait([this](beast::error_code waited) {
                if (!waited && !stopping_) Accept();
            });
            return;
        }
        Welcome(std::move(socket));
        // A crowd reconnecting at once is taken in a batch per turn (the acceptor does not
        // block), so that a player's connection behind it in the backlog is not kept waiting
        // one turn of every other connection's work per socket ahead of it.
        for (int more = 1; more < kAcceptsPerTurn && !stopping_; ++more) {
            tcp::socket next(asio::make_strand(ioc_));
            beast::error_code failed;
            acceptor_.accept(next, failed);
            if (failed) break;  // the backlog is empty (or out of descriptors: the next turn waits)
            Welcome(std::move(next));
        }
        Accept();
    });
}

void HttpServer::Impl::Welcome(tcp::socket socket) {
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto endpoint = socket.remote_endpoint(ignored);
    std::string address = endpoint.address().to_string();
    auto connection = std::make_shared<Connection>(*this, std::move(socket), std::move(address));
    bool admitted = Admit(connection);
    connection->Start(!admitted);
}

void HttpServer::Impl::QueueCut(std::shared_ptr<Connection> connection) {
    bool start = false;
    {
        std::lock_guard lock(cutMutex_);
        cuts_.push_back(std::move(connection));
        start = !std::exchange(cutting_, true);
    }
    if (start) asio::post(ioc_, [this] { CutSome(); });
}

void HttpServer::Impl::CutSome() {
    std::vector<std::shared_ptr<Connection>> batch;
    bool more = false;
    {
        std::lock_guard lock(cutMutex_);
        while (!cuts_.empty() && batch.size() < kCutsPerTurn) {
            batch.push_back(std::move(cuts_.front()));
            cuts_.pop_front();
        }
        more = !cuts_.empty();
        cutting_ = more;
    }
    for (auto& connection : batch) connection->SendCut();
    // Behind everything queued meanwhile: the live connections' work runs between two batches.
    if (more) asio::post(ioc_, [this] { CutSome(); });
}

void HttpServer::Impl::BeginStop() {
    stopping_ = true;
    beast::error_code ignored;
    acceptor_.close(ignored);
    retryAccept_.cancel();
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard lock(mutex_);
        for (Connection* c : connections_) {
            if (auto connection = c->weak_from_this().lock()) open.push_back(std::move(connection));
        }
    }
    for (auto& connection : open) {
        connection->CloseIfIdle(true);
    }
    if (open.empty()) {
        return;
    }
    drainTimer_.expires_after(limits_.shutdownTimeout);
    drainTimer_.async_wait([this](beast::error_code ec) {
        if (!ec) ioc_.stop();  // clients that hold on past the timeout are cut off
    });
}

HttpServer::HttpServer(Limits limits) : impl_(std::make_unique<Impl>(limits)) {}

HttpServer::~HttpServer() = default;

void HttpServer::Route(std::string method, std::string pattern, RouteOptions options, Handler handler) {
    RouteEntry entry{std::move(method), pattern, Segments(pattern), std::move(options), std::move(handler)};
    impl_->largestBody_ =
        std::max(impl_->largestBody_, entry.options.maxBodyBytes.value_or(impl_->limits_.maxBodyBytes));
    impl_->routes_.push_back(std::move(entry));
}

void HttpServer::SetObserver(Observer observer) { impl_->observer_ = std::move(observer); }

bool HttpServer::Bind(const std::string& host, int port) {
    beast::error_code ec;
    auto address = asio::ip::make_address(host, ec);
    if (ec) {
        tcp::resolver resolver(impl_->ioc_);
        auto results = resolver.resolve(host, std::to_string(port), ec);
        if (ec || results.empty()) return false;
        address = results.begin()->endpoint().address();
    }
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = impl_->acceptor_;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(4096, ec);
    if (!ec) acceptor.non_blocking(true, ec);  // for the batches taken after each accept
    if (ec) {
        beast::error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    impl_->port_ = acceptor.local_endpoint().port();
    return true;
}

int HttpServer::Port() const { return impl_->port_; }

void HttpServer::Serve() {
    if (impl_->acceptor_.is_open()) {
        impl_->Accept();
    }
    std::vector<std::thread> threads;
    for (int i = 1; i < impl_->networkThreads_; ++i) {
        threads.emplace_back([this] { impl_->ioc_.run(); });
    }
    impl_->ioc_.run();
    for (auto& thread : threads) thread.join();
}

void HttpServer::Stop() {
    asio::post(impl_->ioc_, [this] { impl_->BeginStop(); });
}

size_t HttpServer::OpenConnections() const {
    std::lock_guard lock(impl_->mutex_);
    return impl_->connections_.size();
}

}  // namespace tovira::server
