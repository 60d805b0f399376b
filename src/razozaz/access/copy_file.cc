// Copying one file to another, never destroying what the destination held.
#include <memory>
#include <new>

#include "access_wait.h"
#include "config_info.h"
#include "file.h"
#include "file_owner.h"
#include "fs.h"
#include "path.h"
#include "replace.h"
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

// Writes a complete copy of source_f into a hidden file beside
// destination and renames it over destination once it is on the disk;
// false, with the hidden file gone, when any step failed.
bool replace_with_copy(PlatFile *source_f, const char *destination) {
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kCopyBlock]);
  if (!block) return false;
  PlatReplace copy;
  if (!plat_replace_begin(&copy, destination, "wb")) return false;
  if (!copy_bytes(source_f, copy.file, block.get())) {
    plat_replace_abandon(&copy);
    return false;
  }
  return plat_replace_finish(&copy, true) && plat_replace_commit(&copy, destination);
}

}  // namespace

// Copies source to destination byte for byte; a copy onto the same file
// does nothing, and an existing destination is replaced only by a
// complete copy.
CopyResult CopyFile(const char *source, const char *destination) {
  if (plat_same_path(source, destination)) {
    return kCopyMade;
  }
  PlatReader source_f(open_shared(source, "rb"));
  if (!source_f) return kCopyFailed;
  // The destination is tested as an open for writing would test it: a
  // read-only file is waited for and never replaced.
  AccessWait state = wait_for_access(destination, kAccessWrite, CI.SharedFileTimeOut);
  bool writable = state == kWaitAccessible || state == kWaitMissing;
  return writable && replace_with_copy(source_f.get(), destination) ? kCopyMade : kCopyFailed;
}
