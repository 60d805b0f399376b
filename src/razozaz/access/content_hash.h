// The hash by which the record tells one content from another: FNV-1a of
// 64 bits, over a text or a whole file.
#pragma once

#include <cstddef>
#include <cstdint>

// The hash of no bytes, where a running hash starts.
constexpr uint64_t kHashStart = 0xcbf29ce484222325ULL;

// Adds n bytes to a running hash and returns it.
uint64_t hash_add(uint64_t hash, const unsigned char *bytes, size_t n);

// Hashes the content of the regular file at path into hash; false when it
// cannot be read (a pipe or a link is never opened).
bool hash_file(const char *path, uint64_t *hash);
