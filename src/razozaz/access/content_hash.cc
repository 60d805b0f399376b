#include "content_hash.h"

#include "file.h"
#include "file_owner.h"

namespace {

constexpr uint64_t kFnvPrime = 0x100000001b3ULL;

}  // namespace

uint64_t hash_add(uint64_t hash, const unsigned char *bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
  return hash;
}

bool hash_file(const char *path, uint64_t *hash) {
  // Only a regular file: a pipe among incoming files is never waited for.
  PlatReader f(plat_open(path, "rbn"));
  if (!f) return false;
  unsigned char block[4096];
  uint64_t h = kHashStart;
  for (size_t n; (n = plat_read(f.get(), block, sizeof block)) > 0;) h = hash_add(h, block, n);
  if (plat_error(f.get())) return false;
  *hash = h;
  return true;
}
