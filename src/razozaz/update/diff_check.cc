#include "diff_check.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "body_crc.h"
#include "console.h"
#include "crc16.h"
#include "diff_script.h"
#include "file_owner.h"
#include "line_read.h"
#include "shared_open.h"

// Accumulates the digits modulo 65536, so that no count of digits overflows.
uint16_t read_crc_field(const char *text) {
  const char *p = text;
  while (isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  uint32_t value = 0;
  while (isdigit(static_cast<unsigned char>(*p))) {
    value = (value * 10 + static_cast<uint32_t>(*p - '0')) & 0xFFFF;
    ++p;
  }
  if (negative) value = (0x10000 - value) & 0xFFFF;
  return static_cast<uint16_t>(value);
}

// Takes the CRC after the first " : " of a line that has both fields.
bool header_crc_of(const char *first_line, uint16_t *crc) {
  const char *field = strstr(first_line, " : ");
  if (strstr(first_line, "Day number") == nullptr || field == nullptr) return false;
  *crc = read_crc_field(field + strlen(" : "));
  return true;
}

// Finds both fields in the header line; the line is held only up to the
// bound, past which it cannot be a header.
NewHeader read_new_header(const char *path, int16_t *day, uint16_t *embedded_crc,
                          int32_t time_out) {
  PlatReader f(open_shared(path, "rt", time_out));
  if (!f) return kHeaderNoFile;
  char line[kFirstLineBuffer];
  size_t length = 0;
  if (read_first_line(f.get(), line, &length) != kFirstLineRead) return kHeaderMissing;
  if (!header_crc_of(line, embedded_crc)) return kHeaderMissing;
  *day = static_cast<int16_t>(read_count(strstr(line, "Day number") + strlen("Day number")));
  return kHeaderRead;
}

// Large blocks keep the pass over a list of megabytes quick.
constexpr size_t kCrcBlock = size_t{1} << 18;

// Skips the bytes up to the first LF, then feeds every later byte to both
// CRCs up to a 0x1A, where the list's text ends. A list made here never
// holds one; a list as a network issues it may end with one.
bool crc_forms_after_header(const char *path, uint16_t *raw, uint16_t *crlf, int32_t time_out) {
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kCrcBlock]);
  if (!block) return false;
  PlatReader f(open_shared(path, "rb", time_out));
  if (!f) return false;
  Crc16Forms forms{};
  bool in_header = true;
  size_t got = 0;
  while ((got = plat_read(f.get(), block.get(), kCrcBlock)) > 0) {
    const unsigned char *start = block.get();
    size_t n = got;
    if (in_header) {
      const void *lf = memchr(start, '\n', n);
      if (lf == nullptr) continue;
      in_header = false;
      size_t skipped = static_cast<size_t>(static_cast<const unsigned char *>(lf) - start) + 1;
      start += skipped;
      n -= skipped;
    }
    const void *end_mark = memchr(start, kTextEndMark, n);
    if (end_mark != nullptr) n = static_cast<size_t>(static_cast<const unsigned char *>(end_mark) - start);
    crc16_update_forms(&forms, start, n);
    if (end_mark != nullptr) break;
  }
  if (plat_error(f.get())) return false;
  *raw = forms.raw;
  *crlf = forms.crlf;
  return true;
}

// The CRC of the list as stored.
bool crc_after_header(const char *path, uint16_t *crc, int32_t time_out) {
  uint16_t crlf = 0;
  return crc_forms_after_header(path, crc, &crlf, time_out);
}

// Compares the header's CRC with both forms of the list.
ListCheck check_crc_forms(const char *path, uint16_t embedded_crc, uint16_t *calculated_crc,
                          int32_t time_out) {
  uint16_t crlf = 0;
  if (!crc_forms_after_header(path, calculated_crc, &crlf, time_out)) return kListUnreadable;
  if (embedded_crc == *calculated_crc) return kListGood;
  if (embedded_crc != crlf) return kListBadCrc;
  *calculated_crc = crlf;
  return kListGood;
}

// Prints the values in the fixed layout of the mismatch message, with five
// digits as a header line carries them.
void print_crc_values(uint16_t embedded_crc, uint16_t calculated_crc) {
  plat_print("           Embeded CRC: %05u\n", static_cast<unsigned>(embedded_crc));
  plat_print("        Calculated CRC: %05u\n", static_cast<unsigned>(calculated_crc));
}

// Reads the header, then computes the CRC of what follows it.
ListCheck check_list(const char *path, uint16_t *embedded_crc, uint16_t *calculated_crc,
                     int32_t time_out) {
  int16_t day = 0;
  NewHeader header = read_new_header(path, &day, embedded_crc, time_out);
  if (header == kHeaderNoFile) return kListUnreadable;
  if (header == kHeaderMissing) return kListNoHeader;
  return check_crc_forms(path, *embedded_crc, calculated_crc, time_out);
}
