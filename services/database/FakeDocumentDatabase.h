#pragma once

#include <map>
#include <string>

#include "services/core/HeldCompletions.h"
#include "services/database/DocumentDatabase.h"

namespace tovira::services {

/// The document database in memory, for tests. Requests can be made to fail, to wait, or to
/// meet a database that cannot be reached (reads of the default source then answer from the
/// same documents as a local copy would). Equal values come in id order.
class FakeDocumentDatabase final : public DocumentDatabase {
public:
    void Get(const std::string& collection, const std::string& id, Source source,
             Completion<GetResult> done) override;
    void Replace(const std::string& collection, const Document& document,
                 Completion<WriteResult> done) override;
    void Query(const std::string& collection, const RankingQuery& query, Source source,
               Completion<QueryResult> done) override;
    void CountAbove(const std::string& collection, const std::string& field, std::int64_t value,
                    Source source, Completion<CountResult> done) override;

    /// The next `count` requests fail.
    void FailNext(int count = 1) { failures_ = count; }
    /// Writes fail and reads of the server fail; reads of the default source are answered from
    /// the documents held, marked as coming from the local copy.
    void SetOffline(bool offline) { offline_ = offline; }
    HeldCompletions completions;

    /// Direct access to the documents, without a request.
    void Put(const std::string& collection, Document document);
    const Document* Find(const std::string& collection, const std::string& id) const;

    int getRequests = 0, replaceRequests = 0, queryRequests = 0, countRequests = 0;

private:
    /// The reason the current request fails, or "" when it goes on; `read` requests of the
    /// default source go on while offline.
    std::string Failure(bool readOfDefaultSource);
    static std::optional<std::int64_t> Number(const Document& document, const std::string& field);

    std::map<std::string, std::map<std::string, Document>> collections_;
    int failures_ = 0;
    bool offline_ = false;
};

}  // namespace tovira::services
