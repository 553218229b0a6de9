/*
 * Watches the pointer each frame and fires one direction event per touch. A press fixes the start
 * point, holding compares the current point with it, and after an event the state waits for
 * release before another touch can count.
 */
#include "game/play/Flick.h"

#include <cmath>

#include "engine/input/Input.h"

namespace tovira {

void Flick::OnUpdate() {
    const bool held = engine::Input::PointerHeld();
    switch (touchMode) {
        case TouchMode::READY:
            if (held) {
                touchStartPos = engine::Input::PointerPosition();
                touchMode = TouchMode::DOWN;
            }
            break;
        case TouchMode::DOWN:
            if (held) {
                touchEndPos = engine::Input::PointerPosition();
                // The start point stays fixed while held, so a slow drag adds up over many frames
                // until it passes the distance.
                if (TestDirection()) touchMode = TouchMode::UP_WAIT;
            } else {
                touchMode = TouchMode::READY;
            }
            break;
        case TouchMode::UP_WAIT:
            if (!held) touchMode = TouchMode::READY;
            break;
    }
}

bool Flick::TestDirection() {
    const float dx = touchEndPos.x - touchStartPos.x;
    const float dy = touchEndPos.y - touchStartPos.y;
    const auto d = static_cast<float>(moveDistance);
    auto vertical = [&] {
        if (dy > d) {
            Up.Invoke();
            return true;
        }
        if (dy < -d) {
            Down.Invoke();
            return true;
        }
        return false;
    };
    if (flickMode == FlickMode::UpAndDownOnly) return vertical();
    // In `All` mode the longer axis decides and a tie is horizontal: dx 40, dy 40 fires `Right`.
    if (flickMode == FlickMode::LeftAndRightOnly || std::abs(dy) <= std::abs(dx)) {
        if (dx > d) {
            Right.Invoke();
            return true;
        }
        if (dx < -d) {
            Left.Invoke();
            return true;
        }
        return false;
    }
    return vertical();
}

}  // namespace tovira
