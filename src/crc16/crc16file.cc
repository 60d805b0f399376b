// The CRC of a whole file.
#include <memory>
#include <new>

#include "crc16.h"
#include "file.h"
#include "file_owner.h"

namespace {

constexpr size_t kBlockSize = 4096;

}  // namespace

// Computes the CRC, from 0, over the whole file into *R_CRC; 0, or -1
// when the file cannot be opened or read.
int crc16file(const char *file_name, uint16_t *R_CRC) {
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kBlockSize]);
  if (!block) return -1;
  PlatReader f(plat_open(file_name, "rb"));
  if (!f) return -1;
  uint16_t crc = 0;
  size_t got;
  do {
    got = plat_read(f.get(), block.get(), kBlockSize);
    crc = crc16_update(crc, block.get(), got);
  } while (got == kBlockSize);
  // A short read is the end of the file only when nothing failed.
  if (plat_error(f.get())) return -1;
  *R_CRC = crc;
  return 0;
}
