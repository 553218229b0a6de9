/*
 * Answers database requests from a document store on this device. Each method calls the store
 * directly on the caller's thread, copies the outcome into a result and posts the completion to
 * the main thread. The store's own error text reaches the caller unchanged.
 */
#include "services/database/LocalDocumentDatabase.h"

namespace tovira::services {

// The store answers at once; the completions still wait for the next frame, as a server's
// would, so that callers never depend on an immediate answer.

LocalDocumentDatabase::LocalDocumentDatabase(std::shared_ptr<store::DocumentStore> store)
    : store_(std::move(store)) {}

// The source is ignored, and the result's local-copy mark stays false whichever source was asked
// for.
void LocalDocumentDatabase::Get(const std::string& collection, const std::string& id, Source,
                                Completion<GetResult> done) {
    GetResult result;
    const auto outcome = store_->Get(collection, id, result.document);
    result.succeeded = outcome.ok;
    result.error = outcome.error;
    CompleteOnMainThread(std::move(done), std::move(result));
}

void LocalDocumentDatabase::Replace(const std::string& collection, const Document& document,
                                    Completion<WriteResult> done) {
    const auto outcome = store_->Replace(collection, document);
    // The store call is over by now, so the document reference need not outlive this method.
    CompleteOnMainThread(std::move(done), WriteResult{outcome.ok, outcome.error});
}

void LocalDocumentDatabase::Query(const std::string& collection, const RankingQuery& query, Source,
                                  Completion<QueryResult> done) {
    QueryResult result;
    // The limit is passed on as it is; a refusal by the store comes back through the outcome.
    const auto outcome = store_->QueryDescending(collection, query.field, query.limit, result.documents);
    result.succeeded = outcome.ok;
    result.error = outcome.error;
    CompleteOnMainThread(std::move(done), std::move(result));
}

void LocalDocumentDatabase::CountAbove(const std::string& collection, const std::string& field,
                                       std::int64_t value, Source, Completion<CountResult> done) {
    CountResult result;
    const auto outcome = store_->CountAbove(collection, field, value, result.count);
    result.succeeded = outcome.ok;
    result.error = outcome.error;
    CompleteOnMainThread(std::move(done), std::move(result));
}

}  // namespace tovira::services
