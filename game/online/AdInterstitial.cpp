/*
 * Ends a showing: `Close` is reported before the next load begins.
 */
#include "game/online/AdInterstitial.h"

namespace tovira {

void AdInterstitial::OnClosed() {
    Report(AdManager::ActionResult::Close);
    Load();
}

}  // namespace tovira
