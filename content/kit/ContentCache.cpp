#include "content/kit/ContentCache.h"

#include <mutex>
#include <unordered_map>

namespace tovira::content {
namespace {

struct Store {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<void>> entries;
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

void ContentCache::Clear() {
    Store& s = TheStore();
    const std::lock_guard lock(s.mutex);
    s.entries.clear();
}

}  // namespace tovira::content
