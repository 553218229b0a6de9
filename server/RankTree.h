#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "server/Store.h"

namespace tovira::server {

/// How many players hold each value of a ranked field, kept in the store as a Fenwick tree over
/// every value a document may hold (0 to 2^31 - 1): the table rank_tree(field, node, players).
/// A change of a player's value touches at most 32 nodes, and the number of players at or below
/// a value is the sum of at most 31, so a place or a count reads a bounded handful of rows
/// whatever the number of players, and it is right across any number of servers since it
/// changes in the document's own transaction.
class RankTree {
public:
    static constexpr int64_t Size = int64_t{1} << 31;  // values 0 … Size - 1 are nodes 1 … Size

    /// The field's number in the table.
    static int FieldId(RankingField field) { return field == RankingField::Score ? 0 : 1; }

    /// Adds to `deltas` (node → change) what a player's value going from `before` to `after`
    /// does (nothing is a missing field). Nodes come out in ascending order, so that writers
    /// lock them in one order.
    static void Move(std::optional<int32_t> before, std::optional<int32_t> after,
                     std::map<int64_t, int64_t>& deltas);

    /// What a count above `value` needs: the nodes to sum for the players at or below it,
    /// and whether every player counts (`value` below 0) or none (at or past the top).
    struct Query {
        std::vector<int64_t> atOrBelow;  // summed and taken from the total
        bool none = false;
    };
    static Query Above(int64_t value);

    /// The node holding the number of players with the field at all.
    static constexpr int64_t TotalNode = Size;
};

}  // namespace tovira::server
