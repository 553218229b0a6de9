/*
 * Sends document requests over the HTTP session and remembers the server's answers, to serve
 * default-source reads while it cannot be reached. Each request is checked, sent through
 * `session_->Call`, and sorted by its callback into success, local copy or error before it
 * completes on the main thread. The callbacks share `copy_`, hold its mutex at each access, and
 * keep documents, rankings and counts in separate maps. Fresh answers and acknowledged saves fill
 * it; a `Server` read never falls back to it.
 */
#include "services/http/HttpDocumentDatabase.h"

namespace tovira::services {
namespace {

// The line breaks keep the parts apart: without them "ab" with "c" would meet "a" with "bc".
// Key("Tovira", "p1") gives Tovira, p1 and 0 on three lines.
std::string Key(const std::string& a, const std::string& b, std::int64_t n = 0) {
    return a + "\n" + b + "\n" + std::to_string(n);
}

/// The fields of a document as the server sends them; "userId" is the document's id.
std::optional<Document> ToDocument(const nlohmann::json& json) {
    if (!json.is_object() || !json.contains("userId") || !json["userId"].is_string()) return std::nullopt;
    Document document;
    document.id = json["userId"].get<std::string>();
    for (const auto& [key, value] : json.items()) {
        if (key == "userId") continue;
        // A fraction, boolean, null or nested value makes the whole document unreadable instead of
        // being left out: 12 is kept, 12.5 is not.
        if (value.is_number_integer()) {
            document.fields[key] = value.get<std::int64_t>();
        } else if (value.is_string()) {
            document.fields[key] = value.get<std::string>();
        } else {
            return std::nullopt;
        }
    }
    return document;
}

}  // namespace

HttpDocumentDatabase::HttpDocumentDatabase(std::shared_ptr<HttpSession> session)
    : session_(std::move(session)) {}

void HttpDocumentDatabase::Get(const std::string& collection, const std::string& id, Source source,
                               Completion<GetResult> done) {
    if (auto bad = store::DocumentStore::CheckId(id); !bad.empty()) {
        CompleteOnMainThread(std::move(done), GetResult{false, std::nullopt, false, bad});
        return;
    }
    const std::string key = Key(collection, id);
    session_->Call(
        "GET", "/v1/documents/" + HttpSession::Escape(collection) + "/" + HttpSession::Escape(id), "", true,
        [copy = copy_, key, id, source, done = std::move(done)](HttpSession::Answer answer) mutable {
            GetResult result;
            if (answer.status == 200) {
                result.document = ToDocument(answer.body);
                // A document under another id is not the one asked for, so it counts as unreadable
                // and is not cached.
                if (result.document && result.document->id != id) result.document.reset();
                result.succeeded = result.document.has_value();
                if (!result.succeeded) result.error = "The server's document could not be read";
            } else if (answer.status == 404 && HttpSession::Text(answer.body, "error") == "no document yet") {
                // Only a 404 with this text means there is no document: a success with `document`
                // empty. A 404 for another reason must not look like a missing record.
                result.succeeded = true;
            } else if (!answer.reached && source == Source::Default) {
                std::lock_guard guard(copy->mutex);
                if (auto found = copy->documents.find(key); found != copy->documents.end()) {
                    // The entry may itself be empty: an earlier "no document yet" from the server
                    // is repeated offline as a success without a document.
                    result = {true, found->second, true, ""};
                } else {
                    result.error = answer.error;
                }
            } else {
                result.error = answer.error.empty()
                                   ? "The server's answer to the read could not be understood (status " +
                                         std::to_string(answer.status) + ")"
                                   : answer.error;
            }
            // Only a fresh answer is stored. The lock taken for the lookup above ended with its
            // branch, so the mutex is never locked twice here.
            if (result.succeeded && !result.fromLocalCopy) {
                std::lock_guard guard(copy->mutex);
                copy->documents[key] = result.document;
            }
            CompleteOnMainThread(std::move(done), std::move(result));
        });
}

void HttpDocumentDatabase::Replace(const std::string& collection, const Document& document,
                                   Completion<WriteResult> done) {
    if (auto bad = store::DocumentStore::CheckDocument(document); !bad.empty()) {
        CompleteOnMainThread(std::move(done), WriteResult{false, bad});
        return;
    }
    nlohmann::json body = nlohmann::json::object();
    for (const auto& [name, value] : document.fields) {
        // Named again: clang before 16 cannot capture a structured binding.
        const std::string& field = name;
        // The body holds just the fields, each as a JSON number or text by the type its variant
        // holds; the id travels in the URL.
        std::visit([&](const auto& v) { body[field] = v; }, value);
    }
    const std::string key = Key(collection, document.id);
    session_->Call(
        "PUT", "/v1/documents/" + HttpSession::Escape(collection) + "/" + HttpSession::Escape(document.id),
        body.dump(), true,
        [copy = copy_, session = session_, key, document,
         done = std::move(done)](HttpSession::Answer answer) mutable {
            WriteResult result;
            // The server answers a write with the document as stored; anything else is no
            // acknowledgement. It may be stored as the player the session has just become, when
            // the server no longer knew the former one.
            const std::string storedAs = HttpSession::Text(answer.body, "userId");
            // Saving p1 succeeds when the answer names p1, or p2 if the session's user is now p2.
            // The test for empty keeps an answer without a name from matching a session without a
            // user.
            result.succeeded = answer.status == 200 && (storedAs == document.id ||
                                                        (!storedAs.empty() && storedAs == session->UserId()));
            if (result.succeeded) {
                std::lock_guard guard(copy->mutex);
                // Stored only once acknowledged, so a failed save leaves the former copy. It goes
                // under the id the caller used, whichever id the server named, so a later `Get` of
                // that id finds it offline.
                copy->documents[key] = document;
            } else {
                result.error =
                    answer.error.empty() ? "The server's answer to the save could not be read" : answer.error;
            }
            CompleteOnMainThread(std::move(done), std::move(result));
        });
}

void HttpDocumentDatabase::Query(const std::string& collection, const RankingQuery& query, Source source,
                                 Completion<QueryResult> done) {
    // The ranking request names no collection, so any other one would get Tovira's ranking back.
    // The cache key leaves the collection out for the same reason.
    if (collection != "Tovira") {
        CompleteOnMainThread(std::move(done),
                             QueryResult{false, {}, false, "The server ranks only the collection Tovira"});
        return;
    }
    // The limit is part of the key: a cached top 100 does not answer an offline request for the
    // top 10.
    const std::string key = Key(query.field, "", query.limit);
    session_->Call(
        "GET", "/v1/ranking?by=" + HttpSession::Escape(query.field) + "&limit=" + std::to_string(query.limit),
        "", true, [copy = copy_, key, source, done = std::move(done)](HttpSession::Answer answer) mutable {
            QueryResult result;
            // `is_object` must come before `[]`, which throws on an array or a text. On an object
            // without entries `[]` adds a null, which `is_array` then refuses.
            if (answer.status == 200 && answer.body.is_object() && answer.body["entries"].is_array()) {
                result.succeeded = true;
                for (const auto& entry : answer.body["entries"]) {
                    auto document = ToDocument(entry);
                    if (!document) {
                        // One bad entry fails the whole ranking, since leaving it out would move
                        // later players up a place. The assignment also clears the documents
                        // gathered so far, and nothing is cached.
                        result = {false, {}, false, "The server's ranking could not be read"};
                        break;
                    }
                    result.documents.push_back(std::move(*document));
                }
            } else if (!answer.reached && source == Source::Default) {
                std::lock_guard guard(copy->mutex);
                if (auto found = copy->queries.find(key); found != copy->queries.end()) {
                    result = {true, found->second, true, ""};
                } else {
                    result.error = answer.error;
                }
            } else {
                result.error = answer.error.empty() ? "The server's ranking could not be read" : answer.error;
            }
            if (result.succeeded && !result.fromLocalCopy) {
                std::lock_guard guard(copy->mutex);
                copy->queries[key] = result.documents;
            }
            CompleteOnMainThread(std::move(done), std::move(result));
        });
}

void HttpDocumentDatabase::CountAbove(const std::string& collection, const std::string& field,
                                      std::int64_t value, Source source, Completion<CountResult> done) {
    if (collection != "Tovira") {
        CompleteOnMainThread(std::move(done),
                             CountResult{false, 0, false, "The server ranks only the collection Tovira"});
        return;
    }
    // Counts are kept for the exact value: one cached for above 500 does not serve a request for
    // above 501.
    const std::string key = Key(field, "count", value);
    session_->Call(
        "GET", "/v1/ranking/count?by=" + HttpSession::Escape(field) + "&above=" + std::to_string(value), "",
        true, [copy = copy_, key, source, done = std::move(done)](HttpSession::Answer answer) mutable {
            CountResult result;
            if (answer.status == 200 && answer.body.is_object() && answer.body["count"].is_number_integer()) {
                result.succeeded = true;
                // Zero is a real answer here: no document is above the value, so the player's
                // place is 1.
                result.count = answer.body["count"].get<std::int64_t>();
                std::lock_guard guard(copy->mutex);
                copy->counts[key] = result.count;
            } else if (!answer.reached && source == Source::Default) {
                std::lock_guard guard(copy->mutex);
                if (auto found = copy->counts.find(key); found != copy->counts.end()) {
                    result = {true, found->second, true, ""};
                } else {
                    result.error = answer.error;
                }
            } else {
                result.error = answer.error.empty() ? "The server's count could not be read" : answer.error;
            }
            CompleteOnMainThread(std::move(done), std::move(result));
        });
}

}  // namespace tovira::services
