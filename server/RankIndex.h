#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/Store.h"

namespace tovira::server {

/// How many players hold each value of one field, in memory: the count above a value in
/// O(log n) plus one block's scan (at most `MaxBlock` values), whatever the spread of values.
class ValueCounts {
public:
    static constexpr size_t MaxBlock = 1024;

    void Add(int32_t value, int64_t delta);
    /// Players whose value is above `value`; any 64-bit `value` is fine.
    int64_t Above(int64_t value) const;
    int64_t Total() const { return total_; }
    void Clear();

private:
    struct Block {
        std::vector<int32_t> values;  // ascending
        std::vector<int64_t> counts;
    };
    size_t BlockOf(int32_t value) const;  // the last block starting at or below it, else 0
    void Rebuild();
    int64_t Before(size_t block) const;

    std::vector<Block> blocks_;
    std::vector<int64_t> sums_;  // a Fenwick tree over the blocks' sums
    int64_t total_ = 0;
};

/// One change of the counts kept in the store: `delta` players at `value` of a field.
struct RankChange {
    int64_t seq = 0;  // the write that made it, where the store numbers them
    int field = 0;
    int32_t value = 0;
    int64_t delta = 0;
};

/// The counts of both ranked fields, kept in memory by one server process and brought up to
/// date from the store before every answer, so that the answers stay exact whichever process
/// wrote: the store keeps the counts and a log of the latest changes, and a process reads only
/// the changes after the point it has (usually none), and everything again when it cannot
/// follow (it fell behind the log, or the store went back). What a point is belongs to the
/// store: a number of writes, or a snapshot of which transactions had committed.
class RankIndex {
public:
    /// Documents hold 0 … 2^31 - 1; other values are in no count.
    static int FieldId(RankingField field) { return field == RankingField::Score ? 0 : 1; }

    /// The store keeps the changes of about this many latest writes, dropping older ones
    /// every `TrimEvery` writes; a process further behind reads every count again.
    static constexpr int64_t KeptChanges = 65536;
    static constexpr int64_t TrimEvery = 1024;

    /// The changes a player's value going from `before` to `after` makes (nothing is a missing
    /// field), in ascending value, the order writers lock the counts in.
    static std::vector<std::pair<int32_t, int64_t>> Move(std::optional<int32_t> before,
                                                         std::optional<int32_t> after);

    /// Whether `changes` of numbered writes are every one after `from` up to `to`; sorts them.
    static bool Follows(std::vector<RankChange>& changes, int64_t from, int64_t to);

    /// What the store read in one snapshot: the point it is at, and the changes since the
    /// point asked for, none missing.
    struct Changes {
        std::string point;
        std::vector<RankChange> changes;
    };
    /// Every count (field, value, players) and the point they are at.
    struct Everything {
        std::string point;
        std::vector<RankChange> counts;  // `delta` is the players
    };
    struct Reader {
        /// Nothing when the changes since `point` can no longer be had whole. With `own`, the
        /// caller's own read (below) is made in the same trip to the store.
        std::function<std::optional<Changes>(const std::string& point, bool own)> changes;
        std::function<Everything()> everything;
        /// The caller's own read alone (its token, its value), when another caller is reading
        /// the changes for it; may be empty.
        std::function<void()> own;
    };

    /// Players above `value` of the field, counting every write the store had finished when
    /// the call began. Throws what the reader throws.
    int64_t Above(RankingField field, int64_t value, const Reader& reader);

    struct Answer {
        bool done = true;  // false: it would have had to wait, and was asked not to
        int64_t above = 0;
    };
    /// As above, making the caller's own read exactly once on the way (after the call began),
    /// then counting above what `value` gives after it (nothing: no count wanted). Unless it
    /// `mayWait`, it gives up instead of waiting for another caller's read or reading every
    /// count; waits inside the store are the reader's to refuse.
    Answer Above(RankingField field, const std::function<std::optional<int64_t>()>& value,
                 const Reader& reader, bool mayWait);

private:
    /// Reads the store for every caller waiting; false when it gave up (see `mayWait`).
    bool CatchUp(const Reader& reader, std::unique_lock<std::mutex>& lock, bool own, bool mayWait);
    void Load(const Everything& everything);

    std::mutex mutex_;
    std::condition_variable caughtUp_;
    // Readers that arrive while a read of the store is running wait for the next one, started
    // after them, instead of each reading the store: the store is read at most once at a time.
    uint64_t started_ = 0, finished_ = 0;
    bool reading_ = false;
    bool loaded_ = false;
    std::string point_;
    ValueCounts counts_[2];
};

}  // namespace tovira::server
