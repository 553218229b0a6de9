#pragma once

#include <cstdint>
#include <functional>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/presentation/SoundManager.h"
#include "game/presentation/TweenAlpha.h"

namespace tovira {

/// Base of every dialog: a panel over the current screen, hidden until opened. It fades in,
/// remembers an action for leaving by selection (`Action`) and one for leaving by closing
/// (`Action2`), plays its closing sound, fades out, hides, and only then runs the action, so
/// that an action may open this or another dialog.
///
/// The Back key closes the topmost open dialog (the one opened last) with its close action;
/// a screen that acts on the Back key asks `BackTakenThisFrame` first. The dialog's own
/// panel shields the screen behind it from presses (scene content: a full-screen backdrop).
class DialogBase : public engine::Component {
public:
    using Action = std::function<void()>;

    engine::Ref<TweenAlpha> tweenAlpha;
    Action action;
    Action action2;
    /// Whether the Back key closes this dialog when it is the topmost. The play answers the
    /// Back key itself, in its own order, and turns this off for its dialogs.
    bool backCloses = true;

    /// Closes with the common sound `se`.
    virtual void Open(SoundManager::Sound se, Action onSelect, Action onClose);
    /// Closes with the screen sound number `se`.
    virtual void Open(int se, Action onSelect, Action onClose);
    /// Closes with the sound set last (the common click if none was set).
    virtual void Open(Action onSelect, Action onClose);
    virtual void TweenOpen();
    /// The close button's handler (also the Back key's).
    virtual void OnClose();
    /// The select button's handler.
    virtual void OnSelect();
    virtual void OnExit(bool select);

    /// True from opening until the closing fade has ended.
    bool IsOpen() const { return isOpen; }

    /// Opens `dialog` with the common click sound; a screen without it logs the missing
    /// dialog (naming `owner`) and runs `onClose`, so the flow goes on as if it were closed.
    static void OpenOrSkip(DialogBase* dialog, const char* owner, Action onSelect, Action onClose);

    /// The open dialog opened last, or null.
    static DialogBase* Topmost();
    /// No dialog open: how a new run starts.
    static void ForgetAll();
    /// Whether a dialog used this frame's Back key press.
    static bool BackTakenThisFrame();

protected:
    virtual engine::Routine Close(bool active);
    virtual engine::Routine TweenClose();
    void OnUpdate() override;
    void OnDestroy() override;

    bool isOpen = false;
    bool isSelect = false;
    // Closing, so that a second press or Back does not close it twice.
    bool isClosing = false;
    std::int32_t seNo = 0;
    SoundManager::Sound commonSeNo = SoundManager::Sound::Click;
    bool isCommonSound = true;

private:
    void Forget();
};

}  // namespace tovira
