#pragma once

#include "game/online/AdUnit.h"

namespace tovira {

/// One interstitial unit: waits up to `LimitTime` seconds of real time for the load on a show
/// request; reports `Close` when the ad is closed and loads the next one.
class AdInterstitial : public AdUnit {
public:
    static constexpr double LimitTime = 5.0;

    AdInterstitial() : AdUnit(services::Advertising::Format::Interstitial, LimitTime, "AdInterstitial") {}

protected:
    void OnClosed() override;
};

}  // namespace tovira
