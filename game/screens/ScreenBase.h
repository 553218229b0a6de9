#pragma once

#include "engine/scene/Component.h"

namespace tovira {

/// Base of every screen component. The screen manager sends the first three notifications;
/// releasing the Back key sends `OnExit`. Screens that override `OnUpdate` call this one too.
class ScreenBase : public engine::Component {
public:
    /// The screen object has just been created; the cover is opaque.
    virtual void ScreenInit();
    /// The cover has become clear.
    virtual void ScreenStart();
    /// The screen is about to be destroyed; the cover is opaque.
    virtual void ScreenEnd();
    /// The user asked to leave.
    virtual void OnExit();

protected:
    void OnUpdate() override;
};

}  // namespace tovira
