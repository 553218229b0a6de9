/*
 * Supplies the advertising service that the game reaches through a `Locator`, with a fallback for
 * when none was given to `Use`. The fallback keeps the notices of each ad it creates, so that a
 * later load or show can report failure to the right owner. Those reports are queued for the main
 * thread and look the ad up again when they run.
 */
#include "services/advertising/Advertising.h"

#include <map>

#include "services/core/Locator.h"
#include "services/core/NullService.h"

namespace tovira::services {
namespace {

/// No network: every load and show fails, on the main thread as any network's would.
class NullAdvertising final : public Advertising {
public:
    void Initialize(Completion<InitResult> done) override {
        notice_.Tell();
        CompleteOnMainThread(std::move(done), InitResult{false, kUnavailable});
    }
    void SetChildDirected(bool childDirected) override {
        notice_.Tell();
        childDirected_ = childDirected;
    }
    bool IsChildDirected() const override { return childDirected_; }
    AdId CreateAd(Format, const std::string&, Notices notices) override {
        notice_.Tell();
        (*ads_)[++lastId_] = std::move(notices);
        // Ids count up from 1 and are not reused, so a late notice for a destroyed ad cannot reach
        // a newer one.
        return lastId_;
    }
    void Load(AdId id) override {
        Fail(id, [](const Notices& n) {
            if (n.failedToLoad) n.failedToLoad(kUnavailable);
        });
    }
    bool IsLoaded(AdId) const override { return false; }
    void Show(AdId id) override {
        Fail(id, [](const Notices& n) {
            if (n.failedToShow) n.failedToShow(kUnavailable);
        });
    }
    void DestroyAd(AdId id) override { ads_->erase(id); }
    BannerId CreateBanner(const std::string&) override {
        notice_.Tell();
        // No banner is ever made, which is why `BannerCount` stays 0.
        return 0;
    }
    void DestroyBanner(BannerId) override {}
    int BannerCount() const override { return 0; }

private:
    static constexpr const char* kUnavailable = "unavailable: no advertising service was wired";

    // The ad may be destroyed, or this service replaced, before the notice comes.
    template <class Notify>
    void Fail(AdId id, Notify notify) {
        notice_.Tell();
        // Only a weak reference travels with the queued call: once the service is gone the lock
        // fails and the notice is dropped, without touching `this`.
        std::weak_ptr<std::map<AdId, Notices>> ads = ads_;
        CompleteOnMainThread<AdId>(
            [ads, notify](AdId ad) {
                auto live = ads.lock();
                if (!live) return;
                if (auto it = live->find(ad); it != live->end()) notify(it->second);
            },
            id);
    }

    NullServiceNotice notice_{"Advertising"};
    // Shared only so that `Fail` can take weak references to it; the service is the lasting owner.
    std::shared_ptr<std::map<AdId, Notices>> ads_ = std::make_shared<std::map<AdId, Notices>>();
    AdId lastId_ = 0;
    bool childDirected_ = false;
};

}  // namespace

Advertising& Advertising::Instance() {
    return Locator<Advertising>::Get([] { return std::make_shared<NullAdvertising>(); });
}

void Advertising::Use(std::shared_ptr<Advertising> service) { Locator<Advertising>::Use(std::move(service)); }

}  // namespace tovira::services
