/*
 * Stands in for an ad network in tests, without clock or screen. Calls from the game change the ad
 * table and the counters at once, while answers go through Notify into `completions`, which a test
 * can hold back. The test then drives the viewer's part by hand, usually Load, Show, EarnReward
 * and Close in that order, though nothing here enforces it.
 */
#pragma once

#include <map>
#include <string>

#include "services/advertising/Advertising.h"
#include "services/core/HeldCompletions.h"

namespace tovira::services {

/// Advertising for tests: loads succeed on the next frame unless told to fail; the test plays
/// the viewer (`EarnReward`, `Close`, `FailToShow`) and can hold notices back.
class FakeAdvertising final : public Advertising {
public:
    void Initialize(Completion<InitResult> done) override {
        ++initializeCalls;
        // The call is still counted, but `done` is dropped, so a test can see how the game copes
        // with a service that never comes up.
        if (neverInitialize) return;
        completions.Complete(std::move(done), InitResult{true, ""});
    }
    void SetChildDirected(bool childDirected) override {
        childDirected_ = childDirected;
        ++childDirectedCalls;
    }
    bool IsChildDirected() const override { return childDirected_; }

    AdId CreateAd(Format format, const std::string& unitId, Notices notices) override {
        // Ads and banners draw from one counter that starts at 1, so an id is never reused and 0
        // can mean "none" in `showing`.
        ads_[++lastId_] = Ad{format, unitId, std::move(notices), false};
        return lastId_;
    }
    void Load(AdId id) override {
        ++loadRequests;
        auto it = ads_.find(id);
        if (it == ads_.end()) return;
        // Tested before `failures_`, so a held load does not use up a failure set by FailNext.
        if (holdLoads) return;  // never answers, as an unreachable network
        if (failures_ > 0) {
            --failures_;
            Notify(id, [](const Notices& n) {
                if (n.failedToLoad) n.failedToLoad("the fake network was told to fail");
            });
            return;
        }
        // The ad becomes loaded on delivery of the notice, not on request, so IsLoaded stays false
        // while completions are held. The flag is set before `loaded` runs, so that handler may
        // call Show straight away.
        Notify(id, [this, id](const Notices& n) {
            if (auto a = ads_.find(id); a != ads_.end()) a->second.loaded = true;
            if (n.loaded) n.loaded();
        });
    }
    bool IsLoaded(AdId id) const override {
        auto it = ads_.find(id);
        return it != ads_.end() && it->second.loaded;
    }
    void Show(AdId id) override {
        ++showRequests;
        auto it = ads_.find(id);
        if (it == ads_.end()) return;
        if (!it->second.loaded) {
            Notify(id, [](const Notices& n) {
                if (n.failedToShow) n.failedToShow("nothing loaded");
            });
            return;
        }
        // One load pays for one show: a second Show without a new Load ends in `failedToShow`.
        it->second.loaded = false;
        showing = id;
        Notify(id, [](const Notices& n) {
            if (n.opening) n.opening();
        });
    }
    void DestroyAd(AdId id) override { ads_.erase(id); }

    BannerId CreateBanner(const std::string&) override {
        banners_[++lastId_] = true;
        return lastId_;
    }
    void DestroyBanner(BannerId id) override { banners_.erase(id); }
    int BannerCount() const override { return static_cast<int>(banners_.size()); }

    // The viewer's side.
    void EarnReward(AdId id) {
        Notify(id, [](const Notices& n) {
            if (n.earnedReward) n.earnedReward();
        });
    }
    void Close(AdId id) {
        // Closing some other ad leaves `showing` alone, yet its `closed` notice is still sent.
        if (showing == id) showing = 0;
        Notify(id, [](const Notices& n) {
            if (n.closed) n.closed();
        });
    }
    void FailToShow(AdId id) {
        Notify(id, [](const Notices& n) {
            if (n.failedToShow) n.failedToShow("the fake network failed to show");
        });
    }
    // Sets the count rather than adding to it: after FailNext(2) the next two loads fail and the
    // third succeeds.
    void FailNext(int count = 1) { failures_ = count; }

    HeldCompletions completions;
    bool neverInitialize = false;
    bool holdLoads = false;
    AdId showing = 0;
    int initializeCalls = 0;
    int childDirectedCalls = 0;
    int loadRequests = 0;
    int showRequests = 0;

private:
    struct Ad {
        Format format;
        std::string unitId;
        Notices notices;
        bool loaded;
    };
    // The ad is looked up at delivery, so one destroyed in the meantime gets no notice. The int is
    // a dummy result, since a completion has to carry a value.
    void Notify(AdId id, std::function<void(const Notices&)> call) {
        completions.Complete<int>(
            [this, id, call = std::move(call)](int) {
                auto it = ads_.find(id);
                if (it == ads_.end()) return;
                // Copied because the handler may call DestroyAd, which would erase the functions
                // while one of them runs.
                const Notices notices = it->second.notices;
                call(notices);
            },
            0);
    }

    std::map<AdId, Ad> ads_;
    std::map<BannerId, bool> banners_;
    AdId lastId_ = 0;
    int failures_ = 0;
    bool childDirected_ = false;
};

}  // namespace tovira::services
