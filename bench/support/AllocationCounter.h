#pragma once
#include <atomic>
#include <cstddef>

// Counts heap allocations made by the whole process (operator new is replaced).
namespace alloc_counter {
size_t count();
}
