// Linked into the game's test and benchmark programs, whose main() is not ours: the engine is
// configured with the game's settings as the program loads, before any test or benchmark runs.
#include "app/settings/ToviraSettings.h"

namespace {

[[maybe_unused]] const bool configured = [] {
    engine::Application::Configure(tovira::app::ToviraSettings());
    return true;
}();

}  // namespace
