/*
 * Provides the fallback database, which answers each request with an error, and the lookup that
 * returns it until a real one is wired. Its four requests share one notice, so the log gets a
 * single warning whichever comes first, and each completes on the main thread as a real request
 * would.
 */
#include "services/database/DocumentDatabase.h"

#include "services/core/Locator.h"
#include "services/core/NullService.h"

namespace tovira::services {
namespace {

/// Every request fails: nothing is read or kept, and a missing record never looks missing.
class NullDocumentDatabase final : public DocumentDatabase {
public:
    void Get(const std::string&, const std::string&, Source, Completion<GetResult> done) override {
        notice_.Tell();
        GetResult result;
        result.error = kUnavailable;
        CompleteOnMainThread(std::move(done), std::move(result));
    }
    void Replace(const std::string&, const Document&, Completion<WriteResult> done) override {
        notice_.Tell();
        CompleteOnMainThread(std::move(done), WriteResult{false, kUnavailable});
    }
    void Query(const std::string&, const RankingQuery&, Source, Completion<QueryResult> done) override {
        notice_.Tell();
        QueryResult result;
        result.error = kUnavailable;
        CompleteOnMainThread(std::move(done), std::move(result));
    }
    void CountAbove(const std::string&, const std::string&, std::int64_t, Source,
                    Completion<CountResult> done) override {
        notice_.Tell();
        // Callers must look at `succeeded` first: the count stays 0, which on its own would read
        // as first place (0 + 1).
        CountResult result;
        result.error = kUnavailable;
        CompleteOnMainThread(std::move(done), std::move(result));
    }

private:
    static constexpr const char* kUnavailable = "unavailable: no document database was wired";
    NullServiceNotice notice_{"DocumentDatabase"};
};

}  // namespace

DocumentDatabase& DocumentDatabase::Instance() {
    return Locator<DocumentDatabase>::Get([] { return std::make_shared<NullDocumentDatabase>(); });
}

void DocumentDatabase::Use(std::shared_ptr<DocumentDatabase> service) {
    // Replacing the service lets go of the former one, so a reference from an earlier `Instance()`
    // may no longer be valid.
    Locator<DocumentDatabase>::Use(std::move(service));
}

}  // namespace tovira::services
