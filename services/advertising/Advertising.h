#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/core/Completion.h"

namespace tovira::services {

/// The advertising service, shaped like a mobile ad network: banner views, and full-screen
/// ad objects (interstitial or rewarded video) per ad unit that load, show and report what
/// happens through notices. Every notice and completion comes on the main thread, never
/// inside the call that caused it.
class Advertising {
public:
    enum class Format { Interstitial, Rewarded };
    using AdId = int;
    using BannerId = int;

    struct InitResult {
        bool succeeded = false;
        std::string error;
    };

    /// What a full-screen ad object tells its owner; any may be left empty.
    struct Notices {
        std::function<void()> loaded;
        std::function<void(const std::string& error)> failedToLoad;
        std::function<void()> opening;
        std::function<void(const std::string& error)> failedToShow;
        std::function<void()> closed;
        /// Rewarded only: the video was watched to its end. Comes before or after `closed`.
        std::function<void()> earnedReward;
    };

    virtual ~Advertising() = default;

    virtual void Initialize(Completion<InitResult> done) = 0;
    /// Tags every later request for child-directed treatment (or not).
    virtual void SetChildDirected(bool childDirected) = 0;
    virtual bool IsChildDirected() const = 0;

    virtual AdId CreateAd(Format format, const std::string& unitId, Notices notices) = 0;
    /// Sends a load request (no targeting). `loaded` or `failedToLoad` follows.
    virtual void Load(AdId id) = 0;
    /// An ad is loaded and not yet shown; showing uses it up.
    virtual bool IsLoaded(AdId id) const = 0;
    /// Shows the loaded ad: `opening`, later `closed` (and `earnedReward` for a rewarded video
    /// watched to its end); or `failedToShow`.
    virtual void Show(AdId id) = 0;
    /// Forgets the ad object; no notice of it comes after this.
    virtual void DestroyAd(AdId id) = 0;

    /// A banner view at the bottom of the screen, across its full width, for `unitId`, with a
    /// load request sent; it shows once loaded.
    virtual BannerId CreateBanner(const std::string& unitId) = 0;
    virtual void DestroyBanner(BannerId id) = 0;
    /// Banner views that exist (shown or loading).
    virtual int BannerCount() const = 0;

    /// The service the game uses: the one given to `Use`, else a null one (it logs once that
    /// nothing was wired; every load and show fails).
    static Advertising& Instance();
    static void Use(std::shared_ptr<Advertising> service);
};

}  // namespace tovira::services
