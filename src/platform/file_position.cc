#include "disk.h"
#include "file.h"
#include "file_stream.h"

// Tells whether a read or write on f has failed.
bool plat_error(PlatFile *f) { return f->read_failed || f->write_failed; }

// Position of the next byte, counted in bytes on disk: dropped CR bytes
// count, and so do bytes still waiting in the buffer to be written.
long long plat_tell(PlatFile *f) {
  if (f->use == kBufferReading) return f->base + static_cast<long long>(f->start);
  if (f->use == kBufferWriting) return f->base + static_cast<long long>(f->fill);
  return f->base;
}

// Asks the system for the space, from the start of the file.
bool plat_reserve(PlatFile *f, long long bytes) {
  if (bytes <= 0 || !f->writable || plat_disk.reserve(f->fd, bytes) != 0) return false;
  f->reserved = true;
  return true;
}

// Shows the watch every byte from now on.
void plat_watch_writes(PlatFile *f, PlatWriteWatch *watch) { f->watch = watch; }

// Goes back to the start of the file; bytes waiting are written out first.
// A failed write stays recorded, so that the close still reports it.
int plat_rewind(PlatFile *f) {
  bool ok = file_flush(f);
  if (plat_disk.seek(f->fd, 0, kSeekStart) < 0) ok = false;
  f->use = kBufferIdle;
  f->start = 0;
  f->fill = 0;
  f->searched = 0;
  f->base = 0;
  f->at_end = false;
  f->end_mark = false;
  return ok ? 0 : -1;
}

// Size of the open file in bytes on disk, with what is waiting written out.
long long plat_size(PlatFile *f) {
  file_flush(f);
  PlatFileInfo info;
  if (plat_disk.file_info(f->fd, &info) != 0) return -1;
  return info.size;
}

// Writes out everything buffered and asks the disk to keep it.
int plat_sync(PlatFile *f) {
  file_release_reserve(f);
  bool ok = file_flush(f) && !f->write_failed;
  if (plat_disk.sync(f->fd) != 0) ok = false;
  return ok ? 0 : -1;
}
