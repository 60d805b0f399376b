#include "diff_check.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "body_crc.h"
#include "console.h"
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

// Finds both fields in the header line; the line is held only up to the
// bound, past which it cannot be a header.
NewHeader read_new_header(const char *path, int16_t *day, uint16_t *embedded_crc) {
  PlatReader f(open_shared(path, "rt"));
  if (!f) return kHeaderNoFile;
  char line[kFirstLineBuffer];
  size_t length = 0;
  if (read_first_line(f.get(), line, &length) != kFirstLineRead) return kHeaderMissing;
  const char *day_field = strstr(line, "Day number");
  if (day_field == nullptr) return kHeaderMissing;
  const char *crc_field = strstr(line, " : ");
  if (crc_field == nullptr) return kHeaderMissing;
  *day = static_cast<int16_t>(read_count(day_field + strlen("Day number")));
  *embedded_crc = read_crc_field(crc_field + strlen(" : "));
  return kHeaderRead;
}

// Large blocks keep the pass over a list of megabytes quick.
constexpr size_t kCrcBlock = size_t{1} << 18;

// Feeds the file block by block until a 0x1A ends its text. A list made
// here never holds one; a list as a network issues it may end with one.
bool crc_after_header(const char *path, uint16_t *crc) {
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kCrcBlock]);
  if (!block) return false;
  PlatReader f(open_shared(path, "rb"));
  if (!f) return false;
  BodyCrc body;
  body_crc_start(&body);
  size_t got = 0;
  while (!body.ended && (got = plat_read(f.get(), block.get(), kCrcBlock)) > 0)
    body_crc_feed(&body, block.get(), got);
  if (plat_error(f.get())) return false;
  *crc = body.crc;
  return true;
}

// Prints the values in the fixed layout of the mismatch message.
void print_crc_values(uint16_t embedded_crc, uint16_t calculated_crc) {
  plat_print("           Embeded CRC: %ui\n", static_cast<unsigned>(embedded_crc));
  plat_print("        Calculated CRC: %ui\n", static_cast<unsigned>(calculated_crc));
}

// Reads the header, then computes the CRC of what follows it.
ListCheck check_list(const char *path, uint16_t *embedded_crc, uint16_t *calculated_crc) {
  int16_t day = 0;
  NewHeader header = read_new_header(path, &day, embedded_crc);
  if (header == kHeaderNoFile) return kListUnreadable;
  if (header == kHeaderMissing) return kListNoHeader;
  if (!crc_after_header(path, calculated_crc)) return kListUnreadable;
  return *embedded_crc == *calculated_crc ? kListGood : kListBadCrc;
}
