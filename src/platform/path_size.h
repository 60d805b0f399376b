// The room the platform layer gives a path inside its own operations.
#pragma once

#include <climits>
#include <cstddef>

// Longest path the operating system takes, with its terminating zero.
constexpr size_t kPlatPathSize = PATH_MAX;
