// Copying one file to another, never destroying what the destination held.
#include <memory>
#include <new>

#include "access_wait.h"
#include "config_info.h"
#include "file.h"
#include "fs.h"
#include "path.h"
#include "shared_open.h"
#include "text.h"

namespace {

// Large blocks: the move stage copies lists of hundreds of megabytes.
constexpr size_t kCopyBlock = 64 * 1024;

// Copies every byte of from into to; false when a read or a write failed.
bool copy_bytes(PlatFile *from, PlatFile *to, unsigned char *block) {
  size_t got;
  do {
    got = plat_read(from, block, kCopyBlock);
    if (got > 0 && plat_write(to, block, got) != got) return false;
  } while (got == kCopyBlock);
  return !plat_error(from);
}

// Writes a complete copy of source_f under a temporary name beside
// destination, whose name goes into temp_name; false when any step failed
// (a temporary file may then be left for the caller to remove).
bool write_temp_copy(PlatFile *source_f, const char *destination, char *temp_name,
                     size_t size) {
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kCopyBlock]);
  if (!block) return false;
  PlatFile *temp_f = plat_open_temp_beside(destination, "wb", temp_name, size);
  if (temp_f == nullptr) {
    temp_name[0] = '\0';
    return false;
  }
  bool complete = copy_bytes(source_f, temp_f, block.get());
  // The copy must be on the disk before its name replaces the old file.
  if (complete && plat_sync(temp_f) != 0) complete = false;
  if (plat_close(temp_f) != 0) complete = false;
  return complete;
}

}  // namespace

// Copies source to destination byte for byte; a copy onto the same file
// does nothing, and an existing destination is replaced only by a
// complete copy.
CopyResult CopyFile(const char *source, const char *destination) {
  if (equal_nocase(source, destination) || plat_same_file(source, destination)) {
    return kCopyMade;
  }
  PlatFile *source_f = open_shared(source, "rb");
  if (source_f == nullptr) return kCopyFailed;
  // The destination is tested as an open for writing would test it: a
  // read-only file is waited for and never replaced.
  AccessWait state = wait_for_access(destination, kAccessWrite, CI.FileTimeOut);
  // Room for the hidden temporary name beside a destination of full length.
  char temp_name[2 * kTextSize] = "";
  bool complete = (state == kWaitAccessible || state == kWaitMissing) &&
                  write_temp_copy(source_f, destination, temp_name, sizeof temp_name);
  if (plat_close(source_f) != 0) complete = false;
  if (complete && plat_rename(temp_name, destination) == 0) return kCopyMade;
  if (temp_name[0] != '\0') plat_remove(temp_name);
  return kCopyFailed;
}
