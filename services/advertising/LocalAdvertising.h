#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/advertising/Advertising.h"
#include "services/advertising/HouseAds.h"

namespace tovira::services {

/// House ads: a desktop build has no ad network, so the embedded default shows Tovira's own
/// promotions, drawn by the scene from `View()`. A load takes `loadSeconds`. A rewarded video
/// runs `rewardSeconds` on screen and then ends by itself with its reward (`earnedReward`,
/// then `closed`); closed earlier with the close button, it gives no reward. An interstitial
/// stays until it is closed. Time is the engine's real-time
/// clock (or the one given), so a stopped game clock does not stop an ad.
///
/// `Mode::Fail` makes every load fail, `Mode::Slow` makes loads take `slowLoadSeconds`,
/// longer than a show request waits.
class LocalAdvertising final : public Advertising, public HouseAdSurface {
public:
    enum class Mode { House, Fail, Slow };
    using Clock = std::function<double()>;

    LocalAdvertising(HouseAdConfig config, Mode mode, Clock clock = nullptr);
    ~LocalAdvertising() override;

    void Initialize(Completion<InitResult> done) override;
    void SetChildDirected(bool childDirected) override { childDirected_ = childDirected; }
    bool IsChildDirected() const override { return childDirected_; }

    AdId CreateAd(Format format, const std::string& unitId, Notices notices) override;
    void Load(AdId id) override;
    bool IsLoaded(AdId id) const override;
    void Show(AdId id) override;
    void DestroyAd(AdId id) override;

    BannerId CreateBanner(const std::string& unitId) override;
    void DestroyBanner(BannerId id) override;
    int BannerCount() const override { return static_cast<int>(banners_.size()); }

    HouseAdView View() const override;
    void PressClose() override;

    Mode GetMode() const { return mode_; }

private:
    struct Ad {
        Format format = Format::Interstitial;
        std::string unitId;
        Notices notices;
        std::optional<double> loadsAt;  // a load request is outstanding
        bool loaded = false;
        Promotion promotion;
    };
    struct Showing {
        AdId id = 0;
        Format format = Format::Interstitial;
        std::string unitId;
        Promotion promotion;
        double shownAt = 0.0;
        bool earned = false;
    };
    struct Banner {
        std::string unitId;
        double loadsAt = 0.0;
        Promotion promotion;
    };

    double Now() const { return clock_(); }
    const Promotion& NextPromotion();
    /// Hands a notice to the main thread; dropped if the ad is destroyed by then.
    void Notify(AdId id, std::function<void(const Notices&)> call);
    void KeepTicking();
    void Tick();

    HouseAdConfig config_;
    Mode mode_;
    Clock clock_;
    bool childDirected_ = false;
    std::map<AdId, Ad> ads_;
    std::map<BannerId, Banner> banners_;
    std::optional<Showing> showing_;
    AdId lastId_ = 0;
    std::size_t nextPromotion_ = 0;
    bool ticking_ = false;
    std::shared_ptr<LocalAdvertising*> self_;
};

}  // namespace tovira::services
