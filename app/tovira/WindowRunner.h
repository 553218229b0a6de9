#pragma once

#include "app/tovira/Options.h"

namespace tovira::app {

/// Opens the window and runs the game in it until it is closed: input, one scene frame on
/// the steady clock (at most 0.1 s), drawing, swap. With `--screenshot` it draws
/// `--frames` frames (60 by default) at a fixed 1/60 s off screen at 540 × 960 and writes
/// the last one to the PNG. Sound plays through SDL_mixer when there is a device (not for
/// screenshots). Returns the exit code.
int RunWindow(const Options& options);

}  // namespace tovira::app
