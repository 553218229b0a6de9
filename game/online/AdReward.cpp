/*
 * Merges a showing's earned and closed notices into one delayed result.
 */
#include "game/online/AdReward.h"

namespace tovira {
namespace {

void Debug(const std::string& msg) {
    if (AdManager* m = AdManager::Instance()) m->ShowDebugString(msg);
}

}  // namespace

// Without this reset `ResultAction` would ignore both notices of the next showing.
void AdReward::OnShowRequested() {
    isRewardResultWait = false;
    isUserEarnedReward = false;
}

void AdReward::OnEarnedReward() {
    isUserEarnedReward = true;
    ResultAction();
    Debug("Reward: EarnedReward");
}

void AdReward::OnClosed() {
    ResultAction();
    Debug("Reward: Close");
}

void AdReward::ResultAction() {
    // A showing's second notice stops here: `RewardResult` has already been started.
    if (isRewardResultWait) return;
    isRewardResultWait = true;
    StartRoutine(RewardResult());
}

engine::Routine AdReward::RewardResult() {
    co_await engine::NextFrame();
    // Read after the wait, so an earned notice arriving meanwhile counts.
    const bool earned = isUserEarnedReward;
    Report(earned ? AdManager::ActionResult::Reward : AdManager::ActionResult::Close);
    Debug(earned ? "Reward : Reward" : "Reward : Close");
    Load();
}

}  // namespace tovira
