#pragma once

#include "engine/app/Application.h"

namespace tovira::app {

/// The game as the engine is told of it: its title, version and data folders. Every program
/// of the game (the game itself, its tests and benchmarks) configures the engine with these
/// before anything else.
engine::ApplicationSettings ToviraSettings();

}  // namespace tovira::app
