// Checking a new list before it gets its day-numbered name: the day number
// and CRC its header line carries, and the CRC of what follows that line.
#pragma once

#include <cstdint>

// Reads the CRC field of a header line: white space, one sign and digits,
// taken modulo 65536 (its low 16 bits) however many digits there are.
uint16_t read_crc_field(const char *text);

// Reads the CRC field of a header line into *crc; false when the line is
// no header (it lacks "Day number" or " : ").
bool header_crc_of(const char *first_line, uint16_t *crc);

// Outcomes of read_new_header.
enum NewHeader {
  kHeaderRead = 0,      // *day and *embedded_crc hold the header's values
  kHeaderNoFile = 1,    // the list cannot be opened
  kHeaderMissing = 2,   // the first line lacks "Day number" or " : ", or is
                        // empty or far longer than any header
};

// Reads the first line of the list at path (as text) and from it the day
// number after "Day number" and the CRC after the first " : ". Every open
// of a list here waits at most time_out seconds (0 or less: no limit) for
// a list that another program holds.
NewHeader read_new_header(const char *path, int16_t *day, uint16_t *embedded_crc,
                          int32_t time_out);

// Computes into *crc the CRC of every byte of the file at path after its
// first LF, as stored, up to a 0x1A byte that ends the text (nothing when
// it has no LF); false when the file cannot be opened or read.
bool crc_after_header(const char *path, uint16_t *crc, int32_t time_out);

// Computes, as crc_after_header does, the CRC of the list as stored into
// *raw and that of its CR LF form (each LF without its CR read as CR LF)
// into *crlf, in one pass.
bool crc_forms_after_header(const char *path, uint16_t *raw, uint16_t *crlf, int32_t time_out);

// Outcomes of check_list.
enum ListCheck {
  kListGood = 0,        // the CRC of the header matches the list's
  kListNoHeader = 1,    // the first line lacks "Day number" or " : "
  kListBadCrc = 2,      // the CRCs differ; both are filled
  kListUnreadable = 3,  // the list cannot be opened or read
};

// Prints the two lines that give a list's embedded and calculated CRC
// when they differ, each in five decimal digits as the header has it.
void print_crc_values(uint16_t embedded_crc, uint16_t calculated_crc);

// Checks the CRC of the list at path against embedded_crc: the list is
// good when its bytes after the first line, as stored or in CR LF form,
// have that CRC, so that a list whose lines came to end in LF alone is
// good as it was issued. *calculated_crc gets the CRC that matched, or
// that of the bytes as stored.
ListCheck check_crc_forms(const char *path, uint16_t embedded_crc, uint16_t *calculated_crc,
                          int32_t time_out);

// Checks the list at path as a new list is checked: the CRC its header
// line carries against that of every byte after the line (check_crc_forms).
ListCheck check_list(const char *path, uint16_t *embedded_crc, uint16_t *calculated_crc,
                     int32_t time_out);
