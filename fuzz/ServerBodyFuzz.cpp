// Any bytes as the body of a document write or an event batch, read as tovira-server reads
// them: refused with a message, or a record whose every field is in range and that reads back
// the same from its own JSON. No server or store is started.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "server/AnalyticsEvent.h"
#include "server/Document.h"

using tovira::server::AnalyticsEvent;
using tovira::server::Document;
using tovira::server::StoredEvent;

namespace {

// How replies and the export write JSON: a byte that is not UTF-8 becomes U+FFFD, never a throw.
std::string Dump(const nlohmann::json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool InRange(const std::optional<int32_t>& value) { return !value || *value >= 0; }

void CheckDocument(const nlohmann::json& body) {
    const Document::Parsed parsed = Document::FromJson(body);
    if (!parsed.document) {
        if (parsed.error.empty()) __builtin_trap();
        Dump(nlohmann::json{{"error", parsed.error}});
        return;
    }
    const Document& document = *parsed.document;
    if (document.name) {
        if (document.name->size() > Document::MaxNameBytes) __builtin_trap();
        for (const unsigned char c : *document.name)
            if (c < 0x20 || c == 0x7f) __builtin_trap();
    }
    if (!InRange(document.score) || !InRange(document.boss) || !InRange(document.coin)) __builtin_trap();
    for (const auto& level : document.ship)
        if (!InRange(level)) __builtin_trap();
    // What the server answers and stores is a body it would accept again, unchanged.
    const std::string userId = parsed.claimedUserId.value_or("player");
    const nlohmann::json written = nlohmann::json::parse(Dump(document.ToJson(userId)), nullptr, false);
    const Document::Parsed again = Document::FromJson(written);
    if (!again.document || !(*again.document == document) || again.claimedUserId != userId) __builtin_trap();
}

void CheckBatch(const nlohmann::json& body) {
    const AnalyticsEvent::Batch batch = AnalyticsEvent::FromJson(body);
    if (!batch.error.empty()) {
        if (!batch.events.empty()) __builtin_trap();
        Dump(nlohmann::json{{"error", batch.error}});
        return;
    }
    if (batch.events.size() > AnalyticsEvent::MaxBatch) __builtin_trap();
    for (const AnalyticsEvent& event : batch.events) {
        if (event.uuid.size() != 36) __builtin_trap();
        for (const char c : event.uuid)
            if (!(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) __builtin_trap();
        if (event.kind != "analytics" && event.kind != "attribution") __builtin_trap();
        if (event.name.empty() || event.name.size() > 64) __builtin_trap();
        if (!event.params.is_object() || event.params.size() > AnalyticsEvent::MaxParams) __builtin_trap();
        if (event.time && (*event.time < 0 || *event.time > (int64_t{1} << 53))) __builtin_trap();
        Dump(StoredEvent{event, "player", 0}.ToJson());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The server refuses a larger event batch before reading it.
    if (size > (1u << 20)) return 0;
    const nlohmann::json body = nlohmann::json::parse(data, data + size, nullptr, false);
    if (body.is_discarded()) return 0;
    CheckDocument(body);
    CheckBatch(body);
    return 0;
}
