#pragma once

// Heap allocations made by this process so far. Linking AllocationCounter.cpp into a benchmark
// replaces the global operator new with a counting one.
long allocationCount();
