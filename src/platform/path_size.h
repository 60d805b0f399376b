// The room the platform layer gives a path inside its own operations.
#pragma once

#include <cstddef>

// Longest path the layer takes, with its terminating zero: the longest
// that Linux takes, and more than a Windows path without the long-path
// prefix can be.
constexpr size_t kPlatPathSize = 4096;
