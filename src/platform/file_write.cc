#include <cstring>

#include "file.h"
#include "file_stream.h"

// Writes n bytes straight to disk, past the empty buffer, showing them to
// the watch first; false on failure.
static bool put_direct(PlatFile *f, const unsigned char *src, size_t n) {
  if (f->watch != nullptr) f->watch->seen(f->watch->context, src, n);
  size_t done = file_write_all(f, src, n);
  f->base += static_cast<long long>(done);
  return done == n;
}

// Writes n bytes; in text mode each LF goes out as CR LF, a run between
// two LFs at a time. Returns n, or less when a write failed.
size_t plat_write(PlatFile *f, const void *buf, size_t n) {
  if (n == 0) return 0;
  if (!file_begin_writing(f)) return 0;
  const unsigned char *src = static_cast<const unsigned char *>(buf);
  if (!f->text) {
    if (f->fill == 0 && n >= kPlatFileBuffer && !f->appending) {
      return put_direct(f, src, n) ? n : 0;
    }
    return file_put(f, src, n) ? n : 0;
  }
  size_t done = 0;
  while (done < n) {
    const void *lf = memchr(src + done, '\n', n - done);
    size_t run = lf ? static_cast<size_t>(static_cast<const unsigned char *>(lf) - (src + done))
                    : n - done;
    if (!file_put(f, src + done, run)) return done;
    done += run;
    if (lf == nullptr) break;
    if (!file_put(f, reinterpret_cast<const unsigned char *>("\r\n"), 2)) return done;
    ++done;
  }
  return done;
}

// Writes a zero-terminated text; 0, or -1 when the write failed.
int plat_puts(PlatFile *f, const char *text) {
  size_t n = strlen(text);
  return plat_write(f, text, n) == n ? 0 : -1;
}
