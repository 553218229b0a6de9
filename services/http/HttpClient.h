#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tovira::services {

/// The HTTP client of the online services: one worker thread that sends requests one after
/// the other with libcurl (keeping the connection open between them). Nothing here waits on
/// the calling thread; `Send` queues and returns.
class HttpClient {
public:
    struct Request {
        std::string method;  // GET, POST, PUT
        std::string url;
        std::string body;
        std::vector<std::string> headers;  // "Name: value"
    };
    struct Response {
        int status = 0;  // 0: no answer (unreachable, timed out, too big)
        std::string body;
        std::string error;  // why there was no answer
    };

    HttpClient();
    /// Sends what is still queued (a game's last save as it quits) for up to `DrainMs`, then
    /// drops the rest.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Queues a request; `onWorker` gets the response on the worker thread.
    void Send(Request request, std::function<void(Response)> onWorker);

    /// Limits of one request: a server that does not answer in time, or answers more than
    /// this, is the same as no answer.
    static constexpr long ConnectTimeoutMs = 3000;
    static constexpr long TotalTimeoutMs = 8000;
    static constexpr size_t MaxResponseBytes = 4 << 20;
    static constexpr long DrainMs = 3000;

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<Request, std::function<void(Response)>>> queue_;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point drainUntil_;
    std::thread worker_;
};

}  // namespace tovira::services
