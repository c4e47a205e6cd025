#include "engine/core/Reflection.h"

// Tests build worlds by hand as well as through install_engine_systems: the
// engine's classes are known before the first test runs.
namespace {
[[maybe_unused]] const bool registered = (register_engine_components(), true);
}
