/*
 * Works out which client a request came from when it passed through known proxies. `Parse` turns
 * both address families into one 16-byte form, `Add` stores ranges in that form, and `Contains`
 * compares prefixes bit by bit. `ClientOf` uses both to walk the forwarded list from its right
 * end. Ranges have to be added first: with none, the peer itself is returned.
 */
#include "server/TrustedProxies.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace tovira::server {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<std::array<uint8_t, 16>> TrustedProxies::Parse(std::string_view address) {
    if (address.size() > 2 && address.front() == '[' && address.back() == ']') {
        address = address.substr(1, address.size() - 2);
    }
    if (address.empty() || address.size() > 45) return std::nullopt;
    // `inet_pton` needs a terminated string, which a view does not promise.
    std::string text(address);
    std::array<uint8_t, 16> bytes{};
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        bytes[10] = bytes[11] = 0xff;
        std::memcpy(bytes.data() + 12, &v4, 4);
        return bytes;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        std::memcpy(bytes.data(), &v6, 16);
        return bytes;
    }
    return std::nullopt;
}

bool TrustedProxies::Add(std::string_view cidr) {
    auto slash = cidr.find('/');
    auto bytes = Parse(cidr.substr(0, slash));
    if (!bytes) return false;
    bool v4 = cidr.substr(0, slash).find(':') == std::string_view::npos;
    int bits = v4 ? 32 : 128;
    if (slash != std::string_view::npos) {
        auto digits = cidr.substr(slash + 1);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
        if (error != std::errc() || end != digits.data() + digits.size() || bits < 0 ||
            bits > (v4 ? 32 : 128)) {
            return false;
        }
    }
    ranges_.push_back({*bytes, v4 ? bits + 96 : bits});
    return true;
}

bool TrustedProxies::Contains(std::string_view address) const {
    auto bytes = Parse(address);
    if (!bytes) return false;
    for (const auto& range : ranges_) {
        bool inside = true;
        for (int bit = 0; bit < range.bits && inside; ++bit) {
            // The highest bit comes first: bit 9 is mask 0x40 of byte 1. A prefix of 0 bits
            // compares nothing and matches every parsed address.
            int mask = 0x80 >> (bit % 8);
            inside = ((*bytes)[bit / 8] & mask) == (range.bytes[bit / 8] & mask);
        }
        if (inside) return true;
    }
    return false;
}

std::string TrustedProxies::ClientOf(const std::string& peer, std::string_view forwardedFor) const {
    if (ranges_.empty() || forwardedFor.empty() || !Contains(peer)) return peer;
    std::string client = peer;
    // From the nearest hop back: every hop ours is passed over; the first that is not is the client.
    while (!forwardedFor.empty()) {
        auto comma = forwardedFor.rfind(',');
        auto hop = Trim(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
        forwardedFor = comma == std::string_view::npos ? std::string_view() : forwardedFor.substr(0, comma);
        if (!Parse(hop)) return client;  // garbage: the last good hop is all that is known
        client = std::string(hop);
        if (!Contains(hop)) return client;
    }
    return client;
}

}  // namespace tovira::server
