/*
 * Holds one table of shared, type-erased objects behind a single mutex, together with the futures
 * of the workers that fill it. Each lock covers only the table access, so making an entry may
 * itself ask for others. `AllowWorkers(true)` must come before `Prepare` for work to leave the
 * calling thread.
 */
#include "content/kit/ContentCache.h"

#include <future>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tovira::content {
namespace {

struct Store {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<void>> entries;
    bool workers = false;
    std::vector<std::future<void>> work;
};

Store& TheStore() {
    static Store store;
    return store;
}

}  // namespace

std::shared_ptr<void> ContentCache::Find(const std::string& key) {
    Store& s = TheStore();
    const std::lock_guard lock(s.mutex);
    const auto it = s.entries.find(key);
    return it == s.entries.end() ? nullptr : it->second;
}

std::shared_ptr<void> ContentCache::Keep(const std::string& key, std::shared_ptr<void> made) {
    Store& s = TheStore();
    const std::lock_guard lock(s.mutex);
    return s.entries.try_emplace(key, std::move(made)).first->second;
}

std::size_t ContentCache::Size() {
    Store& s = TheStore();
    const std::lock_guard lock(s.mutex);
    return s.entries.size();
}

void ContentCache::Prepare(std::function<void()> work) {
    Store& s = TheStore();
    {
        const std::lock_guard lock(s.mutex);
        if (s.workers) {
            // The future has to be stored: one returned by `std::async` blocks in its destructor
            // until the work ends.
            s.work.push_back(std::async(std::launch::async, std::move(work)));
            return;
        }
    }
    // Runs after the lock is released, because `work` comes back to this non-recursive mutex
    // through `Find` and `Keep`.
    work();
}

void ContentCache::AllowWorkers(bool allowed) {
    Store& s = TheStore();
    const std::lock_guard lock(s.mutex);
    s.workers = allowed;
}

void ContentCache::FinishWork() {
    Store& s = TheStore();
    std::vector<std::future<void>> work;
    {
        const std::lock_guard lock(s.mutex);
        // Moved out so that the wait runs unlocked: workers still need the mutex to keep their
        // entries.
        work.swap(s.work);
    }
    for (auto& w : work) w.wait();
}

void ContentCache::Clear() {
    Store& s = TheStore();
    const std::lock_guard lock(s.mutex);
    s.entries.clear();
}

}  // namespace tovira::content
