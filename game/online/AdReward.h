#pragma once

#include "engine/routines/Routine.h"
#include "game/online/AdUnit.h"

namespace tovira {

/// One rewarded-video unit: waits up to `LimitTime` seconds of real time for the load on a
/// show request, and settles each showing into exactly one `Reward` or `Close`, a frame after
/// the first of the earned and closed notices, so that an earned notice just after the closed
/// one still counts.
class AdReward : public AdUnit {
public:
    static constexpr double LimitTime = 10.0;

    AdReward() : AdUnit(services::Advertising::Format::Rewarded, LimitTime, "AdReward") {}

protected:
    void OnShowRequested() override;
    void OnClosed() override;
    void OnEarnedReward() override;

private:
    engine::Routine RewardResult();
    void ResultAction();

    bool isRewardResultWait = false;
    bool isUserEarnedReward = false;
};

}  // namespace tovira
