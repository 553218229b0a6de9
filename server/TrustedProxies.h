#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovira::server {

/// The proxies (load balancers) whose `X-Forwarded-For` is believed, as address ranges
/// (`10.0.0.0/8`, `2001:db8::/32`, or one address). Any other peer's header is ignored, since a
/// client may write what it likes there.
class TrustedProxies {
public:
    /// Adds a range; false when `cidr` is not one.
    bool Add(std::string_view cidr);
    bool Empty() const { return ranges_.empty(); }
    bool Contains(std::string_view address) const;

    /// The address a request came from: the peer, or, when the peer is a trusted proxy, the
    /// nearest address in `forwardedFor` that is not one of ours (the last hops are ours; the
    /// ones before them are the client's own say and cannot be trusted).
    std::string ClientOf(const std::string& peer, std::string_view forwardedFor) const;

private:
    struct Range {
        std::array<uint8_t, 16> bytes{};
        int bits = 0;
    };
    /// An address as 16 bytes (IPv4 mapped into IPv6).
    static std::optional<std::array<uint8_t, 16>> Parse(std::string_view address);

    std::vector<Range> ranges_;
};

}  // namespace tovira::server
