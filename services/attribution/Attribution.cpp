/*
 * Holds the attribution service in one static pointer, which Use replaces and Instance fills with
 * a do-nothing service when it is empty.
 */
#include "services/attribution/Attribution.h"

namespace tovira::services {
namespace {

/// Where events go when nothing is wired: nowhere.
class NoAttribution final : public Attribution {
public:
    std::string TrackEvent(const std::string&, const Values&) override { return {}; }
};

std::shared_ptr<Attribution>& Current() {
    static std::shared_ptr<Attribution> current;
    return current;
}

}  // namespace

Attribution& Attribution::Instance() {
    if (!Current()) Current() = std::make_shared<NoAttribution>();
    return *Current();
}

// Passing null brings the do-nothing service back at the next Instance call.
void Attribution::Use(std::shared_ptr<Attribution> service) { Current() = std::move(service); }

}  // namespace tovira::services
