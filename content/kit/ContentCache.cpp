#include "content/kit/ContentCache.h"

namespace tovira::content {

std::unordered_map<std::string, std::shared_ptr<void>>& ContentCache::Entries() {
    static std::unordered_map<std::string, std::shared_ptr<void>> entries;
    return entries;
}

}  // namespace tovira::content
