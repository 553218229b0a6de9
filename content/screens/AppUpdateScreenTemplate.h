#pragma once

#include "engine/scene/Template.h"

namespace tovira::content {

/// The app-update notice: the optional panel (a switch not to show it again for this
/// version, Close and Store) and the required one (Store only). Widgets: UpdateClose,
/// UpdateStore, ForceStore, ShowAgain.
class AppUpdateScreenTemplate {
public:
    static constexpr const char* Name = "AppUpdateScreen";
    static engine::Template Template();
};

}  // namespace tovira::content
