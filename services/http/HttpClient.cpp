/*
 * Runs HTTP requests one at a time on a worker thread, in the order they were queued. `Send`
 * queues a request with its callback and wakes `Run`, which does the transfer on one reused curl
 * handle and then calls the callback on that same thread. The mutex guards the queue and the stop
 * state, and is not held during a transfer or a callback. The destructor sets a deadline and joins
 * the worker.
 */
#include "services/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace tovira::services {
namespace {

size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    size_t bytes = size * count;
    // Tested before appending, so the body never passes 4 << 20 = 4194304 bytes; exactly that many
    // still fit.
    if (body->size() + bytes > HttpClient::MaxResponseBytes) {
        return 0;  // curl ends the transfer with a write error
    }
    body->append(data, bytes);
    return bytes;
}

}  // namespace

HttpClient::HttpClient() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    worker_ = std::thread([this] { Run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
        drainUntil_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(DrainMs);
    }
    wake_.notify_all();
    // The worker uses the mutex and the queue, so it must end before they are destroyed. A
    // callback must therefore not destroy the client.
    worker_.join();
}

void HttpClient::Send(Request request, std::function<void(Response)> onWorker) {
    {
        std::lock_guard guard(mutex_);
        queue_.emplace_back(std::move(request), std::move(onWorker));
    }
    wake_.notify_one();
}

void HttpClient::Run() {
    CURL* curl = curl_easy_init();
    for (;;) {
        std::pair<Request, std::function<void(Response)>> job;
        bool stopping = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The wait ends on a job or on stopping, so an empty queue here means stopping. Jobs
            // left past the deadline are dropped without a callback.
            if (queue_.empty() || (stopping_ && std::chrono::steady_clock::now() >= drainUntil_)) break;
            stopping = stopping_;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        const Request& request = job.first;
        Response response;
        if (!curl) {
            response.error = "the HTTP client could not start";
            job.second(std::move(response));
            continue;
        }
        // Clears the last request's options but keeps its connection open for the next.
        curl_easy_reset(curl);
        curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
        long timeoutMs = TotalTimeoutMs;
        if (stopping) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                drainUntil_ - std::chrono::steady_clock::now());
            // With 1200 ms left to drain, a request gets 1200 instead of 8000. The floor is 1
            // because curl takes 0 as no limit.
            timeoutMs = std::max(1L, std::min<long>(timeoutMs, static_cast<long>(left.count())));
        }
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(ConnectTimeoutMs, timeoutMs));
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (request.method != "GET") {
            // curl does not copy the body; `job` keeps it alive through the transfer.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        }
        curl_slist* headers = nullptr;
        for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());
        const bool typed = std::any_of(request.headers.begin(), request.headers.end(),
                                       [](const std::string& h) { return h.rfind("Content-Type:", 0) == 0; });
        if (!typed) headers = curl_slist_append(headers, "Content-Type: application/json");
        // An empty Expect stops curl from waiting for a 100-continue before it sends a larger
        // body.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);
        CURLcode code = curl_easy_perform(curl);
        curl_slist_free_all(headers);
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            // Any HTTP status is an answer, 404 and 500 too, and leaves `error` empty.
            response.status = static_cast<int>(status);
        } else {
            response.body.clear();
            response.error =
                code == CURLE_WRITE_ERROR ? "the server's answer was too long" : curl_easy_strerror(code);
        }
        job.second(std::move(response));
    }
    if (curl) curl_easy_cleanup(curl);
}

}  // namespace tovira::services
