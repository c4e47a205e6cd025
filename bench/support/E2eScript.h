#pragma once
#include <string>

#include <benchmark/benchmark.h>

#include "app/ScriptDriver.h"
#include "engine/core/World.h"

// Loads tests/e2e/NAME.script with the input commands and attaches it to the
// world; false, with the benchmark skipped, when it does not load.
bool attach_e2e_script(benchmark::State& state, ScriptDriver& driver, const std::string& name, World& world);
