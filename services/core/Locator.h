#pragma once

#include <memory>

namespace tovira::services {

/// Where the game finds its service of interface `I`: the one given to `Use`, else the null one
/// the interface makes the first time it is asked for (it does nothing and logs once, since a
/// service nobody wired is a mistake). The one copy of that lookup for every service;
/// `Use(nullptr)` goes back to the null one.
template <class I>
class Locator {
public:
    template <class MakeFallback>
    static I& Get(MakeFallback makeFallback) {
        std::shared_ptr<I>& service = Slot();
        if (!service) service = makeFallback();
        return *service;
    }
    static void Use(std::shared_ptr<I> service) { Slot() = std::move(service); }

private:
    static std::shared_ptr<I>& Slot() {
        static std::shared_ptr<I> service;
        return service;
    }
};

}  // namespace tovira::services
