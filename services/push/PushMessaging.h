#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tovira::services {

/// The push messaging service, as far as the game uses it: notices of the device's
/// registration token. A desktop build has no push network, so the default never sends one.
class PushMessaging {
public:
    /// Called on the main thread with each new token.
    using TokenListener = std::function<void(const std::string& token)>;

    virtual ~PushMessaging() = default;
    /// Returns an id for `RemoveTokenListener`.
    virtual int AddTokenListener(TokenListener listener) = 0;
    virtual void RemoveTokenListener(int id) = 0;

    /// The service the game uses: the one given to `Use`, else a null one without tokens
    /// that logs once that nothing was wired.
    static PushMessaging& Instance();
    static void Use(std::shared_ptr<PushMessaging> service);
};

}  // namespace tovira::services
