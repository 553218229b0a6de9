#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/advertising/Advertising.h"

namespace tovira::services {

/// One of Tovira's own promotions, shown by the house-ad service.
struct Promotion {
    std::string title;
    std::string text;
    /// The panel's colour, "#rrggbb".
    std::string colour = "#1e5aa0";
};

/// The ad configuration in `data/ads.json`: the unit ids of each kind (in the order the game
/// names them), whether requests are child-directed, and the house ads' promotions and timing.
struct HouseAdConfig {
    std::vector<std::string> bannerUnitId;
    std::vector<std::string> interstitialUnitId;
    std::vector<std::string> rewardUnitId;
    bool setCoppa = false;
    std::vector<Promotion> promotions;
    /// How long a rewarded video runs before it gives its reward.
    double rewardSeconds = 5.0;
    /// How long a load takes.
    double loadSeconds = 0.5;
    /// How long a load takes in the `slow` mode: longer than any show request waits.
    double slowLoadSeconds = 12.0;

    /// Reads and checks the file; on a fault, nothing and `error` names the file, the field and
    /// what is allowed.
    static std::optional<HouseAdConfig> Load(const std::filesystem::path& path, std::string& error);
    static std::optional<HouseAdConfig> Parse(const std::string& text, const std::string& source,
                                              std::string& error);
};

/// What the house-ad service has on screen, for the scene to draw.
struct HouseAdView {
    struct FullScreen {
        Advertising::Format format = Advertising::Format::Interstitial;
        std::string unitId;
        Promotion promotion;
        /// Rewarded: seconds until the reward (0 once earned).
        double secondsLeft = 0.0;
        bool rewardEarned = false;
    };
    std::optional<FullScreen> fullScreen;
    /// The banner strip, when one has loaded.
    std::optional<Promotion> banner;
};

/// The house ads' side that the scene sees: what to draw, and the close button.
class HouseAdSurface {
public:
    virtual ~HouseAdSurface() = default;
    virtual HouseAdView View() const = 0;
    /// The close button of the full-screen ad.
    virtual void PressClose() = 0;
};

}  // namespace tovira::services
