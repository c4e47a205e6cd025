#pragma once
#include <atomic>
#include <cstddef>

// Counts heap allocations made by the whole process: operator new is replaced,
// and the physics library counts its own.
namespace alloc_counter {
size_t count();
}
