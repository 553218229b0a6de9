#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace tovira::content {

/// Keeps what content makes once per run (meshes, textures, sprites, sound clips) so that a new
/// play copies its templates without generating them again. Only things that nobody changes
/// after making them belong here: materials that a tween or a scroller writes to are made per
/// copy. Main thread only.
class ContentCache {
public:
    /// The entry under `key`, made by `make` the first time it is asked for.
    template <class T>
    static std::shared_ptr<T> Get(const std::string& key, const std::function<std::shared_ptr<T>()>& make) {
        auto& entries = Entries();
        if (auto it = entries.find(key); it != entries.end()) return std::static_pointer_cast<T>(it->second);
        std::shared_ptr<T> made = make();
        entries.emplace(key, std::const_pointer_cast<std::remove_const_t<T>>(made));
        return made;
    }

    static bool Contains(const std::string& key) { return Entries().contains(key); }
    static std::size_t Size() { return Entries().size(); }
    /// Forgets everything; the next use makes it anew.
    static void Clear() { Entries().clear(); }

private:
    static std::unordered_map<std::string, std::shared_ptr<void>>& Entries();
};

}  // namespace tovira::content
