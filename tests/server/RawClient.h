#pragma once

// A client that writes exactly the bytes a test gives, to show how the server frames and
// limits what it reads: slow, malformed, pipelined or oversized requests no HTTP library sends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovira::server::test {

class RawClient {
public:
    /// One answer as read off the wire.
    struct Answer {
        int status = 0;
        std::string head;  // status line and headers
        std::string body;
        bool Has(std::string_view headerLine) const { return head.find(headerLine) != std::string::npos; }
    };

    /// To the server on 127.0.0.1, from the loopback address `from` (127.x.y.z).
    explicit RawClient(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from, &source.sin_addr);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &peer.sin_addr);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
            ::connect(fd_, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
            throw std::runtime_error("cannot connect to the test server");
        }
        int on = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    /// False once the server has closed (or reset) the connection.
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }

    /// The next answer, or nothing when the connection closes (or `wait` passes) first.
    std::optional<Answer> Read(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        auto deadline = std::chrono::steady_clock::now() + wait;
        size_t end;
        while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
            if (!Fill(deadline)) return std::nullopt;
        }
        Answer answer;
        answer.head = pending_.substr(0, end + 2);
        pending_.erase(0, end + 4);
        answer.status = std::stoi(answer.head.substr(9, 3));
        size_t length = 0;
        for (const char* name : {"Content-Length: ", "content-length: "}) {
            if (auto at = answer.head.find(name); at != std::string::npos) {
                length = std::stoul(answer.head.substr(at + 16));
            }
        }
        while (pending_.size() < length) {
            if (!Fill(deadline)) return std::nullopt;
        }
        answer.body = pending_.substr(0, length);
        pending_.erase(0, length);
        return answer;
    }

    /// Whether the server closes the connection within `wait` (what it sends first is dropped).
    bool ClosedWithin(std::chrono::milliseconds wait) {
        auto deadline = std::chrono::steady_clock::now() + wait;
        while (Fill(deadline)) {
        }
        return closed_;
    }

private:
    /// Reads what arrives before the deadline; false when nothing more will.
    bool Fill(std::chrono::steady_clock::time_point deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0 || closed_) return false;
        pollfd waiting{fd_, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return false;
        char bytes[65536];
        ssize_t got = ::recv(fd_, bytes, sizeof bytes, 0);
        if (got <= 0) {
            closed_ = true;
            return false;
        }
        pending_.append(bytes, static_cast<size_t>(got));
        return true;
    }

    int fd_ = -1;
    std::string pending_;
    bool closed_ = false;
};

}  // namespace tovira::server::test
