#include "game/play/PlayEnding.h"

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/scene/Scene.h"
#include "game/core/GameConst.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/core/Show.h"
#include "game/online/EventManager.h"
#include "game/play/PlayerController.h"
#include "game/play/UiController.h"
#include "game/presentation/LocalizeManager.h"
#include "game/presentation/SoundManager.h"
#include "game/screens/DialogBase.h"
#include "game/screens/ScreenManager.h"

namespace tovira {

namespace {
using Sound = GameScreenSound;
using Trigger = EventManager::EVENT_TRIGGER;
using Result = AdManager::ActionResult;

void PlaySe(Sound se) {
    if (SoundManager* s = SoundManager::Instance()) s->PlaySe(se, 1.0f);
}
}  // namespace

void PlayEnding::OnStart() {
    step = Step::Sailing;
    continueCount = 0;
    isAdOnScreen = false;
    isEnding = false;
    // The Back key reaches these dialogs through `BackKey`, in the play's own order.
    for (DialogBase* d : {continueDialog.Get(), gameOverDialog.Get(), errorDialog.Get()})
        if (d) {
            d->backCloses = false;
            d->Owner().SetActive(false);
        }
}

std::function<void()> PlayEnding::Bind(void (PlayEnding::*call)()) {
    engine::Ref<PlayEnding> self(this);
    return [self, call, at = step] {
        if (PlayEnding* e = self.Get(); e && e->step == at) (e->*call)();
    };
}

void PlayEnding::OpenDialog(DialogBase* dialog, void (PlayEnding::*onSelect)(),
                            void (PlayEnding::*onClose)()) {
    DialogBase::OpenOrSkip(dialog, "PlayEnding", Bind(onSelect), Bind(onClose));
}

void PlayEnding::AfterWreck() {
    if (step != Step::Sailing) {
        engine::Log::Error("PlayEnding: a wreck came while the play was already ending; it is ignored");
        return;
    }
    if (GameData::IsRewardAdOff) {
        step = Step::GameOver;
        StartRoutine(GameOver());
        return;
    }
    if (continueCount < GameConst::ContinueMaxCount) {
        step = Step::Offer;
        OpenContinueDialog();
    } else {
        step = Step::GameOver;
        StartRoutine(GameOver());
    }
    continueCount += 1;
}

bool PlayEnding::BackKey() {
    if (isAdOnScreen) return true;
    if (DialogBase* error = errorDialog.Get(); error && error->IsOpen()) {
        error->OnClose();
        return true;
    }
    if (DialogBase* offer = continueDialog.Get(); offer && offer->IsOpen()) {
        offer->OnClose();
        return true;
    }
    return false;
}

// ---- the continue offer

void PlayEnding::OpenContinueDialog() {
    OpenDialog(continueDialog.Get(), &PlayEnding::OnContinue, &PlayEnding::EndGame);
}

void PlayEnding::OnContinue() {
    EventManager::Send(Trigger::game_continue);
    ShowRewardAd(AdManager::UnitType::RewardContinue);
}

void PlayEnding::ShowRewardAd(AdManager::UnitType unit) {
    isAdOnScreen = true;
    engine::Ref<PlayEnding> self(this);
    const bool isContinue = unit == AdManager::UnitType::RewardContinue;
    auto callback = [self, isContinue, at = step](Result result) {
        PlayEnding* e = self.Get();
        if (!e || e->step != at) return;
        if (result != Result::Show) e->isAdOnScreen = false;
        if (isContinue)
            e->RewardAdActionContinue(result);
        else
            e->RewardAdActionGameover(result);
    };
    if (AdManager* ads = AdManager::Instance())
        ads->ShowReward(unit, std::move(callback));
    else
        callback(Result::Error);
}

void PlayEnding::RewardAdActionContinue(Result result) {
    switch (result) {
        case Result::Show:
            EventManager::Send(Trigger::ads_reward_continue_view);
            break;
        case Result::Reward:
            EventManager::Send(Trigger::ads_reward_continue_finish);
            step = Step::Sailing;
            if (PlayerController* p = player.Get()) p->GrantContinue();
            break;
        case Result::Close:
            EventManager::Send(Trigger::ads_reward_continue_close);
            OpenContinueDialog();
            break;
        case Result::Error:
            OpenDialog(errorDialog.Get(), &PlayEnding::OpenContinueDialog, &PlayEnding::OpenContinueDialog);
            break;
    }
}

// ---- the game over and the coin doubling

void PlayEnding::EndGame() {
    EventManager::Send(Trigger::game_over);
    step = Step::GameOver;
    StartRoutine(GameOver());
}

engine::Routine PlayEnding::GameOver() {
    UiController* ui = UiController::Instance();
    if (ui) ui->GameOver();
    Show(pauseButton, false);
    PlaySe(Sound::GameOver);
    engine::Trace::Write("gameOver", {{"newScore", ui && ui->IsNewScore()}});
    co_await engine::WaitSeconds(3.0);
    // Left from the pause meanwhile: that leave is the end of this play.
    if (step != Step::GameOver) co_return;

    ui = UiController::Instance();
    if (ui && ui->IsNewScore()) {
        ui->HiScore();
        PlaySe(Sound::HiScore);
        co_await engine::WaitSeconds(4.0);
        if (step != Step::GameOver) co_return;
    }
    if (GameData::IsRewardAdOff)
        ShowInterstitialAd();
    else
        OpenGameoverDialog();
}

void PlayEnding::OpenGameoverDialog() {
    if (GameData::Coin() == 0) {
        NoCoinDouble();
        return;
    }
    // The game over and new record banners have been read by now; they would stick out past
    // the offer's card.
    if (UiController* ui = UiController::Instance()) {
        Show(ui->gameOver, false);
        Show(ui->hiScore, false);
    }
    if (engine::Text* amount = doubleAmount.Get()) {
        const long long coins = GameData::Coin();
        amount->text =
            LocalizeManager::Format("double_amount", {std::to_string(coins), std::to_string(coins * 2)});
    }
    OpenDialog(gameOverDialog.Get(), &PlayEnding::YesCoinDouble, &PlayEnding::NoCoinDouble);
}

void PlayEnding::YesCoinDouble() {
    EventManager::Send(Trigger::coin_get_double);
    ShowRewardAd(AdManager::UnitType::RewardDoubleCoin);
}

void PlayEnding::NoCoinDouble() {
    EventManager::Send(Trigger::coin_get_single);
    ShowInterstitialAd();
}

void PlayEnding::RewardAdActionGameover(Result result) {
    switch (result) {
        case Result::Show:
            EventManager::Send(Trigger::ads_reward_coin_double_view);
            break;
        case Result::Reward:
            // Credited as the reward is decided, before its event is recorded: a kill while
            // the big coin flies keeps the doubling.
            doubled = GameData::Coin();
            if (UiController* ui = UiController::Instance()) ui->CreditBigCoin(doubled);
            EventManager::Send(Trigger::ads_reward_coin_double_finish);
            StartRoutine(ShowRewardCoinMessage());
            break;
        case Result::Close:
            EventManager::Send(Trigger::ads_reward_coin_double_close);
            OpenGameoverDialog();
            break;
        case Result::Error:
            OpenDialog(errorDialog.Get(), &PlayEnding::OpenGameoverDialog, &PlayEnding::OpenGameoverDialog);
            break;
    }
}

// The doubling is already credited: the big coin shows it.
engine::Routine PlayEnding::ShowRewardCoinMessage() {
    if (UiController* ui = UiController::Instance()) ui->FlyCredited(glm::vec2(0.0f, 0.0f), doubled, 1.0f);
    co_await engine::WaitSeconds(2.0);
    if (step != Step::GameOver) co_return;
    PlaySe(Sound::Item4);
    co_await engine::WaitSeconds(2.0);
    if (step != Step::GameOver) co_return;
    step = Step::Leaving;
    OnEnd();
}

// ---- the leave

void PlayEnding::Retire() {
    if (step == Step::Leaving) return;
    EventManager::Send(Trigger::retire);
    if (PlayerController* p = player.Get()) p->Retire();
    ShowInterstitialAd();
}

void PlayEnding::ShowInterstitialAd() {
    // The one way into the leave: whatever got here second finds the play already leaving.
    if (step == Step::Leaving) return;
    step = Step::Leaving;
    GameData::InterstitialCount += 1;
    if (GameData::InterstitialCount % 2 == 1) {
        OnEnd();
        return;
    }
    isAdOnScreen = true;
    engine::Ref<PlayEnding> self(this);
    // The title is loaded while the interstitial plays, so its close comes after this
    // ending is gone; the event is sent all the same.
    auto callback = [self](Result result) {
        switch (result) {
            case Result::Show:
                EventManager::Send(Trigger::ads_interstatial_home_view);
                if (PlayEnding* e = self.Get()) e->OnEnd();
                break;
            case Result::Close:
                EventManager::Send(Trigger::ads_interstatial_home_close);
                break;
            case Result::Error:
                // No interstitial to show: the play ends without one rather than staying on
                // the game-over display.
                if (PlayEnding* e = self.Get()) {
                    e->isAdOnScreen = false;
                    e->OnEnd();
                }
                break;
            case Result::Reward:
                break;
        }
    };
    if (AdManager* ads = AdManager::Instance())
        ads->ShowInterstitial(AdManager::UnitType::Interstitial, std::move(callback));
    else
        callback(Result::Error);
}

void PlayEnding::OnEnd() {
    if (isEnding) return;
    isEnding = true;
    GameData::HeartItemCount = 0;
    // Every way out of a play (the doubling, leaving from the pause) writes its coins through.
    SaveData::Checkpoint();
    engine::Trace::Write("playEnd", {{"interstitialCount", GameData::InterstitialCount}});
    // A play built on its own (tests, benchmarks) has no screens to go back to.
    // A watched play goes back to the ranking it was chosen from.
    if (ScreenManager* manager = GetScene().FindFirst<ScreenManager>())
        manager->SwitchTo(manager->CurrentScreenNum() == ScreenManager::ScreenNum::Replay
                              ? ScreenManager::ScreenNum::Ranking
                              : ScreenManager::ScreenNum::Title);
}

}  // namespace tovira
