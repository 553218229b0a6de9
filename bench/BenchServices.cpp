// The benchmarks build the game as the tests do: with services that work and keep nothing.
#include "services/core/InMemoryServices.h"

namespace {

[[maybe_unused]] const bool wired = [] {
    tovira::services::UseInMemoryServices();
    return true;
}();

}  // namespace
