#pragma once
#include <atomic>
#include <cstddef>
#include <optional>

// Counts heap allocations made by the whole process: operator new is replaced,
// and the physics library counts its own.
namespace alloc_counter {
size_t count();
// Every malloc, calloc, realloc and new of the process, from any thread or
// library (the GL driver's threads included), by the counter the benchmark
// preloads into itself; nothing when it is not loaded (ERRAND_BENCH_NO_PRELOAD set).
std::optional<size_t> process_count();
}  // namespace alloc_counter
