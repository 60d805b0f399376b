#include <cerrno>
#include <cstring>
#include <new>

#include "disk.h"
#include "file_stream.h"

// Makes a stream over fd with an empty buffer.
PlatFile *file_make(int fd, const PlatFileInfo &opened, bool text, bool readable, bool writable,
                    bool appending) {
  PlatFile *f = new (std::nothrow) PlatFile;
  unsigned char *buffer = new (std::nothrow) unsigned char[kPlatFileBuffer];
  if (f == nullptr || buffer == nullptr) {
    delete f;
    delete[] buffer;
    plat_disk.close(fd);
    return nullptr;
  }
  f->fd = fd;
  f->opened = opened;
  f->text = text;
  f->readable = readable;
  f->writable = writable;
  f->appending = appending;
  f->read_failed = false;
  f->write_failed = false;
  f->write_error = 0;
  f->at_end = false;
  f->end_mark = false;
  f->reserved = false;
  f->watch = nullptr;
  f->use = kBufferIdle;
  f->buffer = buffer;
  f->start = 0;
  f->fill = 0;
  f->searched = 0;
  f->base = 0;
  if (appending) {
    long long end = plat_disk.seek(fd, 0, kSeekEnd);
    f->base = end < 0 ? 0 : end;
  }
  return f;
}

// Writes n bytes to disk, going on after short writes; returns how many
// went out. A failed write marks the stream failed for good.
size_t file_write_all(PlatFile *f, const unsigned char *src, size_t n) {
  size_t done = 0;
  while (done < n) {
    long long put = plat_disk.write(f->fd, src + done, n - done);
    if (put <= 0) {
      // A write that takes nothing has found the disk full.
      if (!f->write_failed) f->write_error = put < 0 ? errno : ENOSPC;
      f->write_failed = true;
      break;
    }
    done += static_cast<size_t>(put);
  }
  return done;
}

// Writes buffer[0, fill) to disk. A failed write drops what was waiting.
bool file_flush(PlatFile *f) {
  if (f->use != kBufferWriting) return !f->write_failed;
  f->base += static_cast<long long>(file_write_all(f, f->buffer, f->fill));
  if (f->appending && !f->write_failed) {
    long long end = plat_disk.seek(f->fd, 0, kSeekCurrent);
    if (end >= 0) f->base = end;
  }
  f->fill = 0;
  return !f->write_failed;
}

// Copies a run at a time; each run is shown once it lies in the buffer.
bool file_put(PlatFile *f, const unsigned char *src, size_t n) {
  while (n > 0) {
    if (f->fill == kPlatFileBuffer && !file_flush(f)) return false;
    size_t room = kPlatFileBuffer - f->fill;
    size_t run = n < room ? n : room;
    memcpy(f->buffer + f->fill, src, run);
    if (f->watch != nullptr) f->watch->seen(f->watch->context, f->buffer + f->fill, run);
    f->fill += run;
    src += run;
    n -= run;
  }
  return true;
}

// Leaves writing for reading, from the position reached.
bool file_begin_reading_unsearched(PlatFile *f) {
  if (!f->readable) {
    f->read_failed = true;
    return false;
  }
  if (f->use == kBufferReading) return true;
  if (f->use == kBufferWriting && !file_flush(f)) return false;
  f->use = kBufferReading;
  f->start = 0;
  f->fill = 0;
  f->searched = 0;
  return true;
}

// As the unsearched start, with what the buffer holds searched.
bool file_begin_reading(PlatFile *f) {
  if (!file_begin_reading_unsearched(f)) return false;
  file_search_mark(f);
  return true;
}

// Searches from where the last search, or the last scan, stopped.
void file_search_mark(PlatFile *f) {
  if (f->searched >= f->fill) return;
  if (f->text) {
    const void *mark = memchr(f->buffer + f->searched, 0x1A, f->fill - f->searched);
    if (mark != nullptr) {
      f->fill = static_cast<size_t>(static_cast<const unsigned char *>(mark) - f->buffer);
      f->end_mark = true;
    }
  }
  f->searched = f->fill;
}

// Leaves reading for writing: the descriptor goes back to the first byte
// not yet taken from the buffer.
bool file_begin_writing(PlatFile *f) {
  if (!f->writable) {
    f->write_failed = true;
    return false;
  }
  if (f->write_failed) return false;
  if (f->use == kBufferWriting) return true;
  if (f->use == kBufferReading) {
    long long position = f->base + static_cast<long long>(f->start);
    if (plat_disk.seek(f->fd, position, kSeekStart) < 0) {
      f->write_failed = true;
      return false;
    }
    f->base = position;
  }
  f->use = kBufferWriting;
  f->start = 0;
  f->fill = 0;
  f->searched = 0;
  f->at_end = false;
  f->end_mark = false;
  return true;
}

// Releases the space once the buffer is on disk.
void file_release_reserve(PlatFile *f) {
  if (!f->reserved || !file_flush(f)) return;
  f->reserved = false;
  plat_disk.reserve(f->fd, 0);
}

// Reads the next block into the buffer once everything in it was taken.
bool file_refill_unsearched(PlatFile *f) {
  if (f->at_end || f->read_failed) return false;
  f->base += static_cast<long long>(f->fill);
  f->start = 0;
  f->fill = 0;
  f->searched = 0;
  if (f->end_mark) {
    f->at_end = true;
    return false;
  }
  size_t want = f->base == 0 ? kPlatFirstRead : kPlatFileBuffer;
  long long got = plat_disk.read(f->fd, f->buffer, want);
  if (got < 0) {
    f->read_failed = true;
    return false;
  }
  if (got == 0) {
    f->at_end = true;
    return false;
  }
  f->fill = static_cast<size_t>(got);
  return true;
}

// The block, cut at a 0x1A; a block that starts with one holds nothing.
bool file_refill(PlatFile *f) {
  if (!file_refill_unsearched(f)) return false;
  file_search_mark(f);
  if (f->fill == 0) {
    f->at_end = true;
    return false;
  }
  return true;
}

// Copies n bytes without their CR bytes, a run at a time.
size_t file_copy_without_cr(unsigned char *dst, const unsigned char *src, size_t n) {
  size_t out = 0;
  while (n > 0) {
    const void *cr = memchr(src, '\r', n);
    size_t run = cr ? static_cast<size_t>(static_cast<const unsigned char *>(cr) - src) : n;
    memcpy(dst + out, src, run);
    out += run;
    if (cr == nullptr) break;
    src += run + 1;
    n -= run + 1;
  }
  return out;
}
