/*
 * Turns value changes and count queries into Fenwick tree nodes without touching the store: one
 * function climbs to each covering node, the other walks down a prefix.
 */
#include "server/RankTree.h"

namespace tovira::server {

void RankTree::Move(std::optional<int32_t> before, std::optional<int32_t> after,
                    std::map<int64_t, int64_t>& deltas) {
    if (before == after) return;
    auto add = [&](std::optional<int32_t> value, int64_t delta) {
        if (!value || *value < 0) return;  // documents hold 0 … 2^31 - 1 only
        for (int64_t node = int64_t{*value} + 1; node <= Size; node += node & -node) {
            if ((deltas[node] += delta) == 0) deltas.erase(node);
        }
    };
    add(before, -1);
    add(after, +1);
}

RankTree::Query RankTree::Above(int64_t value) {
    Query query;
    if (value >= Size - 1) {
        query.none = true;
        return query;
    }
    if (value < 0) return query;  // everyone with the field: the total alone
    // Each step clears the lowest set bit: value 5 starts at node 6, then 4, covering values 4–5
    // and 0–3.
    for (int64_t node = value + 1; node > 0; node -= node & -node) {
        query.atOrBelow.push_back(node);
    }
    return query;
}

}  // namespace tovira::server
