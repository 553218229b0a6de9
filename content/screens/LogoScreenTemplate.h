#pragma once

#include <functional>

#include "engine/scene/Template.h"

namespace tovira::content {

/// The start-up screen: the Tovira logo made of panels and text (nothing to generate, so the
/// first picture comes at once) and the waiting indicator. `onShown` runs once the logo is on
/// screen: the place for the work that later screens need.
class LogoScreenTemplate {
public:
    static constexpr const char* Name = "LogoScreen";
    static engine::Template Template(std::function<void()> onShown);
};

}  // namespace tovira::content
