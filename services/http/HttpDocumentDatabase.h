#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "services/database/DocumentDatabase.h"
#include "services/http/HttpSession.h"

namespace tovira::services {

/// The document database on tovira-server, as the signed-in player: its own document, and the
/// ranking of every player. What was last read is kept as a local copy on this device for the
/// run, which `Source::Default` reads answer from while the server cannot be reached.
class HttpDocumentDatabase final : public DocumentDatabase {
public:
    explicit HttpDocumentDatabase(std::shared_ptr<HttpSession> session);

    void Get(const std::string& collection, const std::string& id, Source source,
             Completion<GetResult> done) override;
    void Replace(const std::string& collection, const Document& document,
                 Completion<WriteResult> done) override;
    void Query(const std::string& collection, const RankingQuery& query, Source source,
               Completion<QueryResult> done) override;
    void CountAbove(const std::string& collection, const std::string& field, std::int64_t value,
                    Source source, Completion<CountResult> done) override;

private:
    /// The local copy, shared with the worker thread's completions.
    struct Copy {
        std::mutex mutex;
        std::map<std::string, std::optional<Document>> documents;
        std::map<std::string, std::vector<Document>> queries;
        std::map<std::string, std::int64_t> counts;
    };

    std::shared_ptr<HttpSession> session_;
    std::shared_ptr<Copy> copy_ = std::make_shared<Copy>();
};

}  // namespace tovira::services
