// Copying one file to another, never destroying what the destination held.
#include "copy_file.h"

#include <cstring>
#include <memory>
#include <new>

#include "access_wait.h"
#include "crc16.h"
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

// The longest first line a list's header may have; a list whose first
// line runs on further has no header.
constexpr size_t kHeaderRoom = 4096;

// The byte that ends a list's text.
constexpr unsigned char kTextEndMark = 0x1A;

// The permission bit that lets a file's owner write it (POSIX's; Windows
// sets no permission bits).
constexpr unsigned kOwnerWrite = 0200;

// The CRC of a list's body, computed as its bytes pass.
struct BodyCrc {
  char first_line[kHeaderRoom];
  size_t line_length;
  bool in_header;  // the first LF has not passed yet
  bool ended;      // a 0x1A ended the text
  bool too_long;   // the first line does not fit first_line
  Crc16Forms crc;  // as stored, and in the CR LF form the CRC is defined over
};

// Feeds n bytes of the list to the CRC: the first line is kept for its
// header, the rest counts up to a 0x1A.
void feed(BodyCrc *b, const unsigned char *p, size_t n) {
  if (b->in_header) {
    const void *lf = memchr(p, '\n', n);
    size_t line = lf == nullptr ? n : static_cast<size_t>(static_cast<const unsigned char *>(lf) - p);
    if (line >= sizeof b->first_line - b->line_length) {
      b->too_long = true;
      line = sizeof b->first_line - 1 - b->line_length;
    }
    memcpy(b->first_line + b->line_length, p, line);
    b->line_length += line;
    b->first_line[b->line_length] = '\0';
    if (lf == nullptr) return;
    b->in_header = false;
    size_t skipped = static_cast<size_t>(static_cast<const unsigned char *>(lf) - p) + 1;
    p += skipped;
    n -= skipped;
  }
  if (b->ended) return;
  const void *end = memchr(p, kTextEndMark, n);
  if (end != nullptr) {
    n = static_cast<size_t>(static_cast<const unsigned char *>(end) - p);
    b->ended = true;
  }
  crc16_update_forms(&b->crc, p, n);
}

// Copies every byte of from into to, feeding them to body when it is set;
// false when a read or a write failed.
bool copy_bytes(PlatFile *from, PlatFile *to, unsigned char *block, BodyCrc *body) {
  size_t got;
  do {
    got = plat_read(from, block, kCopyBlock);
    if (got > 0 && plat_write(to, block, got) != got) return false;
    if (got > 0 && body != nullptr) feed(body, block, got);
  } while (got == kCopyBlock);
  return !plat_error(from);
}

// Opens source for a copy: never through a link, never a pipe or device.
PlatFile *open_source(const char *source, int32_t time_out) {
  return open_shared(source, "rbn", time_out);
}

// Tells whether destination may be replaced, tested as an open for
// writing would test it: a read-only file is waited for and never replaced.
bool may_replace(const char *destination, int32_t time_out) {
  AccessWait state = wait_for_access(destination, kAccessWrite, time_out);
  return state == kWaitAccessible || state == kWaitMissing;
}

// A copy in progress: the source, and the work file beside the destination.
struct Copy {
  PlatFile *source;
  PlatFileInfo source_info;
  PlatReplace work;
};

// Writes a complete copy of the source into a work file beside destination
// with the source's permission bits narrowed by the umask, keeps it on the
// disk and gives it the source's modification time; false, with the work
// file gone, when any step failed. The copy is the setup's own file, which
// a later run replaces: its owner may write it even when no one may write
// the source (a list a mailer received read-only).
bool write_copy(Copy *c, const char *destination, BodyCrc *body) {
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kCopyBlock]);
  if (!block || !plat_stream_info(c->source, &c->source_info)) return false;
  if (!plat_replace_begin(&c->work, destination, "wb")) return false;
  PlatFileInfo mode = c->source_info;
  mode.mode |= kOwnerWrite;
  if (!plat_replace_mode_of(&c->work, mode) ||
      !copy_bytes(c->source, c->work.file, block.get(), body)) {
    plat_replace_abandon(&c->work);
    return false;
  }
  if (!plat_replace_finish(&c->work, true)) return false;
  if (!plat_replace_time(&c->work, c->source_info.changed_ns)) {
    plat_replace_abandon(&c->work);
    return false;
  }
  return true;
}

}  // namespace

// Copies source to destination byte for byte; a copy onto the same file
// does nothing, and an existing destination is replaced only by a
// complete copy.
CopyResult CopyFile(const char *source, const char *destination, int32_t time_out) {
  if (plat_same_path(source, destination)) {
    return kCopyMade;
  }
  PlatReader source_f(open_source(source, time_out));
  if (!source_f || !may_replace(destination, time_out)) return kCopyFailed;
  Copy c = {source_f.get(), {}, {}};
  return write_copy(&c, destination, nullptr) && plat_replace_commit(&c.work, destination)
             ? kCopyMade
             : kCopyFailed;
}

// Copies the list and checks the bytes copied, not the file again: what
// is renamed into place is what matched.
CheckedCopy CopyCheckedList(const char *source, const char *destination,
                            HeaderCrcReader header_crc, int32_t time_out) {
  if (plat_same_path(source, destination)) return kCheckedCopyFailed;
  PlatReader source_f(open_source(source, time_out));
  if (!source_f || !may_replace(destination, time_out)) return kCheckedCopyFailed;
  std::unique_ptr<BodyCrc> body(new (std::nothrow) BodyCrc{});
  if (!body) return kCheckedCopyFailed;
  body->in_header = true;
  Copy c = {source_f.get(), {}, {}};
  if (!write_copy(&c, destination, body.get())) return kCheckedCopyFailed;
  size_t n = body->line_length;
  if (n > 0 && body->first_line[n - 1] == '\r') body->first_line[n - 1] = '\0';
  uint16_t embedded = 0;
  CheckedCopy verdict = kCheckedCopyMade;
  if (body->in_header || body->too_long || !header_crc(body->first_line, &embedded))
    verdict = kCheckedCopyNoHeader;
  else if (embedded != body->crc.raw && embedded != body->crc.crlf)
    verdict = kCheckedCopyBadCrc;
  if (verdict != kCheckedCopyMade) {
    plat_replace_abandon(&c.work);
    return verdict;
  }
  if (plat_replace_commit(&c.work, destination)) return kCheckedCopyMade;
  return c.work.unsynced ? kCheckedCopyUnsynced : kCheckedCopyFailed;
}
