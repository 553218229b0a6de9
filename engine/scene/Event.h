#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

/// An event with listeners bound in the scene (a button's click, a flick's direction).
/// Listeners run in the order they were added; one added or removed while the event runs
/// takes effect from the next call.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    /// Returns an id for `RemoveListener`.
    int AddListener(Listener listener) {
        listeners_.push_back({nextId_, std::move(listener)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        const auto snapshot = listeners_;
        for (const auto& [id, fn] : snapshot)
            if (fn) fn(args...);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace engine
