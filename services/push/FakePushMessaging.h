#pragma once

#include <map>
#include <string>

#include "services/core/Completion.h"
#include "services/push/PushMessaging.h"

namespace tovira::services {

/// Push messaging for tests: `SendToken` hands a token to every listener on the main thread.
class FakePushMessaging final : public PushMessaging {
public:
    int AddTokenListener(TokenListener listener) override {
        listeners_[++lastId_] = std::move(listener);
        return lastId_;
    }
    void RemoveTokenListener(int id) override { listeners_.erase(id); }
    void SendToken(const std::string& token) {
        for (auto& [id, listener] : listeners_)
            CompleteOnMainThread<std::string>([l = listener](std::string t) { l(t); }, token);
    }
    std::size_t ListenerCount() const { return listeners_.size(); }

private:
    std::map<int, TokenListener> listeners_;
    int lastId_ = 0;
};

}  // namespace tovira::services
