// Both CRCs of a text, as stored and in CR LF form, in one pass: the CR LF
// form differs only at an LF without its CR, so the text goes to the CRC
// routine in stretches that end there.
#include <cstring>

#include "crc16.h"

// Feeds both registers; while every LF so far had its CR they are one.
void crc16_update_forms(Crc16Forms *forms, const unsigned char *p, size_t n) {
  if (n == 0) return;
  forms->raw = crc16_update(forms->raw, p, n);
  const unsigned char *end = p + n;
  const unsigned char *stretch = p;
  bool after_cr = forms->after_cr;
  for (const unsigned char *q = p; q < end;) {
    const void *found = memchr(q, '\n', static_cast<size_t>(end - q));
    if (found == nullptr) break;
    const unsigned char *lf = static_cast<const unsigned char *>(found);
    bool has_cr = lf > p ? lf[-1] == '\r' : after_cr;
    if (!has_cr) {
      if (!forms->bare_lf_seen) {
        // Up to here the CR LF form is the text as stored.
        forms->bare_lf_seen = true;
        forms->crlf = crc16_update(forms->crlf, p, static_cast<size_t>(lf - p));
      } else {
        forms->crlf = crc16_update(forms->crlf, stretch, static_cast<size_t>(lf - stretch));
      }
      const unsigned char cr = '\r';
      forms->crlf = crc16_update(forms->crlf, &cr, 1);
      stretch = lf;
    }
    q = lf + 1;
  }
  if (forms->bare_lf_seen)
    forms->crlf = crc16_update(forms->crlf, stretch, static_cast<size_t>(end - stretch));
  else
    forms->crlf = forms->raw;
  forms->after_cr = end[-1] == '\r';
}
