#pragma once

#include <mutex>
#include <string>

#include "engine/app/Log.h"

namespace tovira::services {

/// What a service answers when nothing was wired for it: a wiring mistake, so its first use
/// says so once, in one line naming the service, and later ones stay quiet.
class NullServiceNotice {
public:
    explicit NullServiceNotice(std::string service) : service_(std::move(service)) {}

    void Tell() const {
        std::call_once(told_, [this] {
            engine::Log::Warning(service_ +
                                 ": nothing was wired, so it does nothing and answers "
                                 "\"unavailable\"");
        });
    }

private:
    std::string service_;
    mutable std::once_flag told_;
};

}  // namespace tovira::services
