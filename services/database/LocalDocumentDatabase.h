#pragma once

#include <memory>

#include "services/database/DocumentDatabase.h"
#include "services/store/DocumentStore.h"

namespace tovira::services {

/// The document database on this device, in the local cloud's store. It is its own local
/// copy, so every source reads the same documents.
class LocalDocumentDatabase final : public DocumentDatabase {
public:
    explicit LocalDocumentDatabase(std::shared_ptr<store::DocumentStore> store);

    void Get(const std::string& collection, const std::string& id, Source source,
             Completion<GetResult> done) override;
    void Replace(const std::string& collection, const Document& document,
                 Completion<WriteResult> done) override;
    void Query(const std::string& collection, const RankingQuery& query, Source source,
               Completion<QueryResult> done) override;
    void CountAbove(const std::string& collection, const std::string& field, std::int64_t value,
                    Source source, Completion<CountResult> done) override;

private:
    std::shared_ptr<store::DocumentStore> store_;
};

}  // namespace tovira::services
