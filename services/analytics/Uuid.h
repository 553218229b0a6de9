#pragma once

#include <string>

namespace tovira::services {

/// A random (version 4) UUID in its 36-character lower-case text form, from the system's
/// uuid library (which reads the kernel's random source).
std::string NewUuid();

}  // namespace tovira::services
