/*
 * Plays a document database out of nested maps, keyed by collection and then by id. Each request
 * is counted, then passes a chain of checks in which the first error found stops the rest, and
 * only a request without an error touches the documents. The result goes out through the held
 * completions, so a test decides when the caller sees it. Put and Find skip the checks, the
 * counters and the completions.
 */
#include "services/database/FakeDocumentDatabase.h"

#include <algorithm>

#include "services/store/DocumentStore.h"

namespace tovira::services {

// Forced failures come before the offline check and are used up by requests of any kind: after
// FailNext(2), a Get and a Replace both fail and the third request goes on.
std::string FakeDocumentDatabase::Failure(bool readOfDefaultSource) {
    if (failures_ > 0) {
        --failures_;
        return "the fake database was told to fail";
    }
    if (offline_ && !readOfDefaultSource) return "the fake database cannot be reached";
    return "";
}

// A missing field and one that holds another type both give no number, so callers need not tell
// them apart.
std::optional<std::int64_t> FakeDocumentDatabase::Number(const Document& document, const std::string& field) {
    const auto found = document.fields.find(field);
    if (found == document.fields.end()) return std::nullopt;
    const auto* number = std::get_if<std::int64_t>(&found->second);
    return number ? std::optional<std::int64_t>(*number) : std::nullopt;
}

void FakeDocumentDatabase::Put(const std::string& collection, Document document) {
    // Copied first, so that the key does not depend on a document that is being moved from.
    auto id = document.id;
    collections_[collection][id] = std::move(document);
}

// The pointer leads into the map itself, so a later Put of the same id changes the document it
// points to.
const Document* FakeDocumentDatabase::Find(const std::string& collection, const std::string& id) const {
    const auto c = collections_.find(collection);
    if (c == collections_.end()) return nullptr;
    const auto d = c->second.find(id);
    return d == c->second.end() ? nullptr : &d->second;
}

void FakeDocumentDatabase::Get(const std::string& collection, const std::string& id, Source source,
                               Completion<GetResult> done) {
    ++getRequests;
    GetResult result;
    // Asked before the names are checked, so a request with a bad name uses up a forced failure
    // too.
    result.error = Failure(source == Source::Default);
    if (result.error.empty()) result.error = store::DocumentStore::CheckName("collection", collection);
    if (result.error.empty()) result.error = store::DocumentStore::CheckId(id);
    if (result.error.empty()) {
        result.succeeded = true;
        result.fromLocalCopy = offline_;
        // An absent document is still a success, with the result's document left empty. A found
        // one is copied now, so a held completion shows it as it was at the time of the request.
        if (const Document* found = Find(collection, id)) result.document = *found;
    }
    completions.Complete(std::move(done), std::move(result));
}

void FakeDocumentDatabase::Replace(const std::string& collection, const Document& document,
                                   Completion<WriteResult> done) {
    ++replaceRequests;
    WriteResult result;
    // A write has no local copy to fall back on, so it fails whenever the database is offline.
    result.error = Failure(false);
    if (result.error.empty()) result.error = store::DocumentStore::CheckName("collection", collection);
    if (result.error.empty()) result.error = store::DocumentStore::CheckDocument(document);
    if (result.error.empty()) {
        result.succeeded = true;
        Put(collection, document);
    }
    completions.Complete(std::move(done), std::move(result));
}

void FakeDocumentDatabase::Query(const std::string& collection, const RankingQuery& query, Source source,
                                 Completion<QueryResult> done) {
    ++queryRequests;
    QueryResult result;
    result.error = Failure(source == Source::Default);
    if (result.error.empty()) result.error = store::DocumentStore::CheckName("collection", collection);
    if (result.error.empty()) result.error = store::DocumentStore::CheckName("field", query.field);
    if (result.error.empty() && (query.limit < 1 || query.limit > store::DocumentStore::MaxQueryLimit))
        result.error = "a query's limit must be 1 to 1000, not " + std::to_string(query.limit);
    if (result.error.empty()) {
        result.succeeded = true;
        result.fromLocalCopy = offline_;
        // Looked up with find, so that asking for an unknown collection does not create it; the
        // answer is then an empty success.
        if (const auto c = collections_.find(collection); c != collections_.end())
            for (const auto& [id, document] : c->second)
                if (Number(document, query.field).value_or(0) > 0) result.documents.push_back(document);
        // The map yields documents in id order and a stable sort keeps that order among equals:
        // a=5, b=9, c=5 comes out as b, a, c.
        std::stable_sort(result.documents.begin(), result.documents.end(),
                         [&](const Document& a, const Document& b) {
                             // Both numbers exist, because the filter above let in only documents
                             // whose number is over 0.
                             return *Number(a, query.field) > *Number(b, query.field);
                         });
        // Cut only after sorting, so that the highest values are the ones that stay.
        if (result.documents.size() > static_cast<std::size_t>(query.limit))
            result.documents.resize(static_cast<std::size_t>(query.limit));
    }
    completions.Complete(std::move(done), std::move(result));
}

void FakeDocumentDatabase::CountAbove(const std::string& collection, const std::string& field,
                                      std::int64_t value, Source source, Completion<CountResult> done) {
    ++countRequests;
    CountResult result;
    result.error = Failure(source == Source::Default);
    if (result.error.empty()) result.error = store::DocumentStore::CheckName("collection", collection);
    if (result.error.empty()) result.error = store::DocumentStore::CheckName("field", field);
    if (result.error.empty()) {
        result.succeeded = true;
        result.fromLocalCopy = offline_;
        // Unlike the ranking query, zero and negative numbers take part: with -2, 0 and 3 stored,
        // a value of -1 counts two. Documents without the number are left out.
        if (const auto c = collections_.find(collection); c != collections_.end())
            for (const auto& [id, document] : c->second)
                if (auto number = Number(document, field); number && *number > value) ++result.count;
    }
    completions.Complete(std::move(done), std::move(result));
}

}  // namespace tovira::services
