/*
 * Keeps player counts per value in sorted blocks, with a Fenwick tree over the block sums, and
 * answers how many players lie above a value. `RankIndex` holds one such set for each of the two
 * fields and brings both up to date through the caller's `Reader` before it answers. The mutex
 * guards the counts, `point_` and the read numbers, but is released while the store is read.
 * `reading_` then keeps a second catch-up from starting, and `started_` and `finished_` tell a
 * waiting caller whether a completed read is recent enough for it.
 */
#include "server/RankIndex.h"

#include <algorithm>
#include <limits>

namespace tovira::server {

// With blocks starting at 10, 50 and 90, 60 gives block 1 and 5 gives block 0. Reading `front()`
// needs every block non-empty; with no blocks the result is 0 too, so callers check for that
// first.
size_t ValueCounts::BlockOf(int32_t value) const {
    auto after = std::upper_bound(blocks_.begin(), blocks_.end(), value,
                                  [](int32_t v, const Block& block) { return v < block.values.front(); });
    return after == blocks_.begin() ? 0 : static_cast<size_t>(after - blocks_.begin()) - 1;
}

void ValueCounts::Rebuild() {
    size_t n = blocks_.size();
    sums_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        for (int64_t count : blocks_[i].counts) sums_[i] += count;
    }
    // Each node passes its sum on to its parent once, so the build is linear: block sums 5, 2, 4
    // become 5, 7, 4.
    for (size_t i = 1; i <= n; ++i) {
        size_t parent = i + (i & (~i + 1));
        if (parent <= n) sums_[parent - 1] += sums_[i - 1];
    }
}

int64_t ValueCounts::Before(size_t block) const {
    int64_t sum = 0;
    // Clearing the lowest set bit jumps over the range already added: for `block` 3 it adds
    // `sums_[2]`, then `sums_[1]`, which covers blocks 0 and 1.
    for (size_t n = block; n > 0; n -= n & (~n + 1)) sum += sums_[n - 1];
    return sum;
}

void ValueCounts::Add(int32_t value, int64_t delta) {
    if (delta == 0) return;
    total_ += delta;
    if (blocks_.empty()) {
        blocks_.push_back({{value}, {delta}});
        Rebuild();
        return;
    }
    size_t b = BlockOf(value);
    Block& block = blocks_[b];
    auto at = std::lower_bound(block.values.begin(), block.values.end(), value);
    auto i = at - block.values.begin();
    if (at != block.values.end() && *at == value) {
        // A count that reaches zero is removed, and its block with it once empty, which keeps
        // `BlockOf` valid.
        if ((block.counts[static_cast<size_t>(i)] += delta) == 0) {
            block.values.erase(at);
            block.counts.erase(block.counts.begin() + i);
            if (block.values.empty()) {
                blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
                Rebuild();
                return;
            }
        }
    } else {
        // A negative delta for a value not held is stored as well, so a batch of changes gives the
        // same counts in any order.
        block.values.insert(at, value);
        block.counts.insert(block.counts.begin() + i, delta);
        if (block.values.size() > MaxBlock) {
            size_t half = block.values.size() / 2;
            // The upper half is copied out before the block is cut: 1025 values split into 512 and
            // 513.
            Block upper{{block.values.begin() + static_cast<std::ptrdiff_t>(half), block.values.end()},
                        {block.counts.begin() + static_cast<std::ptrdiff_t>(half), block.counts.end()}};
            block.values.resize(half);
            block.counts.resize(half);
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1, std::move(upper));
            Rebuild();
            return;
        }
    }
    // Only one block's sum changed here, so its tree nodes are enough. Adding or removing a block
    // shifts the later positions and takes a full `Rebuild`.
    for (size_t n = b + 1; n <= sums_.size(); n += n & (~n + 1)) sums_[n - 1] += delta;
}

int64_t ValueCounts::Above(int64_t value) const {
    // Also keeps the cast below in range.
    if (value >= std::numeric_limits<int32_t>::max()) return 0;
    if (value < 0) return total_;
    if (blocks_.empty()) return 0;
    auto v = static_cast<int32_t>(value);
    size_t b = BlockOf(v);
    const Block& block = blocks_[b];
    int64_t atOrBelow = Before(b);
    for (size_t i = 0; i < block.values.size() && block.values[i] <= v; ++i) atOrBelow += block.counts[i];
    return total_ - atOrBelow;
}

void ValueCounts::Clear() {
    blocks_.clear();
    sums_.clear();
    total_ = 0;
}

std::vector<std::pair<int32_t, int64_t>> RankIndex::Move(std::optional<int32_t> before,
                                                         std::optional<int32_t> after) {
    std::vector<std::pair<int32_t, int64_t>> changes;
    if (before == after) return changes;
    if (before && *before >= 0) changes.emplace_back(*before, -1);
    if (after && *after >= 0) changes.emplace_back(*after, +1);
    // Going from 50 to 20 gives {20, +1}, {50, -1}.
    std::sort(changes.begin(), changes.end());
    return changes;
}

bool RankIndex::Follows(std::vector<RankChange>& changes, int64_t from, int64_t to) {
    if (to < from) return false;  // the store went back (restored from a backup)
    std::sort(changes.begin(), changes.end(),
              [](const RankChange& a, const RankChange& b) { return a.seq < b.seq; });
    int64_t last = from;
    for (const auto& change : changes) {
        // One write may log two changes under the same number, so a repeat is fine but a gap is
        // not: from 7 to 9, the numbers 8, 8, 9 follow, while 8, 10 do not.
        if (change.seq > last + 1 || change.seq <= from) return false;
        last = change.seq;
    }
    return last == to;
}

void RankIndex::Load(const Everything& everything) {
    for (auto& counts : counts_) counts.Clear();
    for (const auto& count : everything.counts) {
        if (count.field == 0 || count.field == 1) counts_[count.field].Add(count.value, count.delta);
    }
    point_ = everything.point;
    loaded_ = true;
}

// Call with `lock` held and `reading_` false; the lock is held again on return and on a throw.
bool RankIndex::CatchUp(const Reader& reader, std::unique_lock<std::mutex>& lock, bool own, bool mayWait) {
    reading_ = true;
    uint64_t mine = ++started_;
    std::optional<std::string> from;
    if (loaded_) from = point_;
    lock.unlock();
    std::optional<Changes> changes;
    std::optional<Everything> everything;
    try {
        if (from) {
            changes = reader.changes(*from, own);
        } else if (own && reader.own) {
            reader.own();
        }
        if (!changes && mayWait) everything = reader.everything();
    } catch (...) {
        // `finished_` stays as it was, so a woken waiter finds no read running and starts its own.
        lock.lock();
        reading_ = false;
        caughtUp_.notify_all();
        throw;
    }
    lock.lock();
    if (everything) {
        Load(*everything);
    } else if (changes) {
        for (const auto& change : changes->changes) {
            if (change.field == 0 || change.field == 1) counts_[change.field].Add(change.value, change.delta);
        }
        // Counts and point change under the same lock; otherwise the next read would apply changes
        // twice or skip some.
        point_ = std::move(changes->point);
    } else {
        // Reading every count is long: left to a caller that may wait.
        reading_ = false;
        caughtUp_.notify_all();
        return false;
    }
    finished_ = mine;
    reading_ = false;
    caughtUp_.notify_all();
    return true;
}

int64_t RankIndex::Above(RankingField field, int64_t value, const Reader& reader) {
    return Above(
               field, [value]() -> std::optional<int64_t> { return value; }, reader, true)
        .above;
}

RankIndex::Answer RankIndex::Above(RankingField field, const std::function<std::optional<int64_t>()>& value,
                                   const Reader& reader, bool mayWait) {
    std::unique_lock lock(mutex_, std::defer_lock);
    if (mayWait) {
        lock.lock();
    } else if (!lock.try_lock()) {
        return {false, 0};
    }
    // A read of the store that started before this call may miss a write finished just before
    // it: only one started after it will do.
    uint64_t needed = started_ + 1;
    bool ownRead = false;
    if (!reading_ && loaded_) {
        // Nobody is reading: this caller reads the changes for everyone, and its own read with them.
        if (!CatchUp(reader, lock, true, mayWait)) return {false, 0};
        ownRead = true;
    } else if (!mayWait) {
        return {false, 0};
    }
    if (!ownRead) {
        lock.unlock();
        // Made without the lock, so other callers can go on meanwhile.
        if (reader.own) reader.own();
        lock.lock();
    }
    while (finished_ < needed) {
        if (reading_) {
            caughtUp_.wait(lock);
        } else {
            CatchUp(reader, lock, false, true);
        }
    }
    // Runs with the mutex held, so `value` must not call back into this index.
    auto of = value();
    return {true, of ? counts_[FieldId(field)].Above(*of) : 0};
}

}  // namespace tovira::server
