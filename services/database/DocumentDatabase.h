#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/core/Completion.h"
#include "services/store/Document.h"

namespace tovira::services {

using store::Document;
using store::Fields;
using store::Value;

/// The cloud document database: collections of documents by id, a whole-document replace,
/// the ranking query and the count of documents above a value.
class DocumentDatabase {
public:
    /// Where a read is answered from.
    enum class Source {
        /// The database, or its local copy on this device when the database cannot be reached.
        /// What the copy has never seen is a failure, never "no such document": a player's
        /// record must not look missing because the device is offline.
        Default,
        /// The database only; fails when it cannot be reached.
        Server,
    };

    struct GetResult {
        bool succeeded = false;
        std::optional<Document> document;  // empty: there is no such document
        bool fromLocalCopy = false;        // answered from the copy on this device
        std::string error;
    };
    struct WriteResult {
        bool succeeded = false;
        std::string error;
    };
    struct QueryResult {
        bool succeeded = false;
        std::vector<Document> documents;  // highest first
        bool fromLocalCopy = false;
        std::string error;
    };
    struct CountResult {
        bool succeeded = false;
        std::int64_t count = 0;
        bool fromLocalCopy = false;
        std::string error;
    };

    /// The ranking query: documents whose whole-number `field` is above 0, highest first, at
    /// most `limit` (1 to 1000). Equal values come in the database's order.
    struct RankingQuery {
        std::string field;
        int limit = 1000;
    };

    virtual ~DocumentDatabase() = default;

    virtual void Get(const std::string& collection, const std::string& id, Source source,
                     Completion<GetResult> done) = 0;
    /// Writes `document` in place of the stored one: fields it does not carry are dropped.
    virtual void Replace(const std::string& collection, const Document& document,
                         Completion<WriteResult> done) = 0;
    virtual void Query(const std::string& collection, const RankingQuery& query, Source source,
                       Completion<QueryResult> done) = 0;
    /// How many documents have a whole-number `field` above `value` (a player's own place is
    /// that count plus one).
    virtual void CountAbove(const std::string& collection, const std::string& field, std::int64_t value,
                            Source source, Completion<CountResult> done) = 0;

    /// The database the game uses: the one given to `Use`, else a null one (it logs
    /// once that nothing was wired; every request fails).
    static DocumentDatabase& Instance();
    static void Use(std::shared_ptr<DocumentDatabase> service);
};

}  // namespace tovira::services
