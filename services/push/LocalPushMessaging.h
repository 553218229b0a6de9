#pragma once

#include "services/push/PushMessaging.h"

namespace tovira::services {

/// Push messaging on a desktop, which has no push network: listeners are kept and never called.
class LocalPushMessaging final : public PushMessaging {
public:
    int AddTokenListener(TokenListener) override { return ++lastId_; }
    void RemoveTokenListener(int) override {}

private:
    int lastId_ = 0;
};

}  // namespace tovira::services
