/*
 * Runs a dialog's life from opening to closing and decides which dialog the Back key reaches. Open
 * stores both actions, shows the object, starts the fade and puts the dialog last in a list shared
 * by all dialogs. OnClose and OnSelect meet in OnExit, which plays the sound and starts Close;
 * that routine waits for the fade, hides the object, resets the state and only then runs the
 * action for the way it was left.
 */
#include "game/screens/DialogBase.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/core/BackKey.h"

namespace tovira {
namespace {

constexpr float FadeTime = 0.2f;

// The open dialogs in the order they were opened.
std::vector<engine::Ref<DialogBase>>& OpenOrder() {
    static std::vector<engine::Ref<DialogBase>> order;
    return order;
}

}  // namespace

DialogBase* DialogBase::Topmost() {
    auto& order = OpenOrder();
    // A dialog that is fading out still counts as open here, so Back does not reach the one
    // beneath it during the fade.
    std::erase_if(order, [](const engine::Ref<DialogBase>& d) { return !d.Get() || !d.Get()->IsOpen(); });
    return order.empty() ? nullptr : order.back().Get();
}

void DialogBase::ForgetAll() { OpenOrder().clear(); }

bool DialogBase::BackTakenThisFrame() { return BackKey::TakenThisFrame(); }

void DialogBase::Forget() {
    std::erase_if(OpenOrder(),
                  [this](const engine::Ref<DialogBase>& d) { return !d.Get() || d.Get() == this; });
}

void DialogBase::OpenOrSkip(DialogBase* dialog, const char* owner, Action onSelect, Action onClose) {
    if (!dialog) {
        engine::Log::Error(std::string(owner) +
                           ": a dialog of the play is not set on the play screen; the play goes on as if "
                           "it had been closed");
        if (onClose) onClose();
        return;
    }
    dialog->Open(SoundManager::Sound::Click, std::move(onSelect), std::move(onClose));
}

void DialogBase::Open(SoundManager::Sound se, Action onSelect, Action onClose) {
    commonSeNo = se;
    isCommonSound = true;
    Open(std::move(onSelect), std::move(onClose));
}

void DialogBase::Open(int se, Action onSelect, Action onClose) {
    seNo = se;
    isCommonSound = false;
    Open(std::move(onSelect), std::move(onClose));
}

void DialogBase::Open(Action onSelect, Action onClose) {
    action = std::move(onSelect);
    action2 = std::move(onClose);
    Owner().SetActive(true);
    TweenOpen();
    isSelect = false;
    isClosing = false;
    isOpen = true;
    // Removed before it is added, so opening a dialog again moves it to the end, on top of the
    // others, and leaves no duplicate.
    Forget();
    OpenOrder().emplace_back(this);
    engine::Trace::Write("dialog", {{"name", Owner().Name()}, {"dialogEvent", "open"}});
}

void DialogBase::TweenOpen() {
    // Takes the fade that is set, else one on the object, else a new one, and keeps it for
    // TweenClose.
    TweenAlpha* fade = tweenAlpha.Get();
    if (!fade) fade = GetComponent<TweenAlpha>();
    if (!fade) fade = &Owner().AddComponent<TweenAlpha>();
    tweenAlpha = fade;
    fade->Run(0.0f, 1.0f, FadeTime, 0.0f, 0.0f);
}

void DialogBase::OnClose() { OnExit(false); }
void DialogBase::OnSelect() { OnExit(true); }

void DialogBase::OnExit(bool select) {
    if (!isOpen || isClosing) return;
    isClosing = true;
    isSelect = select;
    if (SoundManager* sm = SoundManager::Instance()) {
        if (isCommonSound)
            sm->PlaySe(commonSeNo, 1.0f);
        else
            sm->PlaySe(seNo, 1.0f);
    }
    StartRoutine(Close(false));
}

engine::Routine DialogBase::Close(bool active) {
    co_await TweenClose();
    // Hiding the object stops this routine at its next wait; nothing below waits.
    Owner().SetActive(active);
    // Reset before the action runs: an action that reopens this dialog sets isOpen, and a later
    // reset would undo that.
    isOpen = false;
    isClosing = false;
    Forget();
    engine::Trace::Write("dialog", {{"name", Owner().Name()}, {"dialogEvent", "close"}});
    // Left by selection: the select action alone, even when it opens this dialog again
    // (whose new close action must wait for its own close).
    if (isSelect) {
        if (action) {
            // A copy is run, since the action may call Open, which replaces `action` while it is
            // still running.
            Action run = action;
            run();
        }
        co_return;
    }
    if (action2) {
        Action run = action2;
        run();
    }
}

engine::Routine DialogBase::TweenClose() {
    TweenAlpha* fade = tweenAlpha.Get();
    // Closed while still fading in: hide at once.
    if (!fade || fade->IsBusy()) co_return;
    fade->Run(1.0f, 0.0f, FadeTime, 0.0f, 0.0f);
    engine::Ref<TweenAlpha> ref(fade);
    // A fade destroyed meanwhile also ends the wait, so the dialog still gets closed.
    co_await engine::WaitUntil([ref] { return !ref.Get() || !ref.Get()->IsBusy(); });
}

void DialogBase::OnUpdate() {
    if (!backCloses || !isOpen || isClosing || !engine::Input::BackPressed() || BackTakenThisFrame()) return;
    if (Topmost() != this) return;
    // Marked as used before closing, so that whatever asks BackTakenThisFrame afterwards leaves
    // the same press alone.
    BackKey::Take();
    OnClose();
}

void DialogBase::OnDestroy() { Forget(); }

}  // namespace tovira
