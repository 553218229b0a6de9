#pragma once

#include "engine/scene/SceneObject.h"

namespace tovira {
class SettingsDialog;
}

namespace tovira::content {

/// The settings dialog of the title: a card of switches and the language chooser, hidden
/// until opened.
class SettingsDialogTemplate {
public:
    static SettingsDialog& Build(engine::SceneObject& canvas);
};

}  // namespace tovira::content
