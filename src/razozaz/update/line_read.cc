#include "line_read.h"

#include <cstring>

#include "console.h"

// Reads piece after piece into buf until the line ends or outgrows the bound.
FirstLine read_first_line(PlatFile *f, char *buf, size_t *length) {
  size_t used = 0;
  buf[0] = '\0';
  while (used < kFirstLineBuffer - 1) {
    // One byte more than the bound fits, so a line past it is noticed.
    if (plat_gets(f, buf + used, static_cast<int>(kFirstLineBuffer - used)) == nullptr)
      break;
    size_t got = strlen(buf + used);
    used += got;
    if (got == 0 || buf[used - 1] == '\n') break;
  }
  *length = used;
  if (used == 0) return kFirstLineNone;
  if (used > kFirstLineMax) return kFirstLineTooLong;
  return kFirstLineRead;
}

// Reads one whole line of each file and compares the two.
bool first_lines_match(PlatFile *a, PlatFile *b) {
  char a_line[kFirstLineBuffer];
  char b_line[kFirstLineBuffer];
  size_t a_length = 0;
  size_t b_length = 0;
  if (read_first_line(a, a_line, &a_length) != kFirstLineRead) return false;
  if (read_first_line(b, b_line, &b_length) != kFirstLineRead) return false;
  return a_length == b_length && memcmp(a_line, b_line, a_length) == 0;
}

// A piece shorter than the buffer allows stopped at the end of the file.
bool piece_ends_line(const char *piece, size_t length) {
  return length == 0 || piece[length - 1] == '\n' ||
         length < static_cast<size_t>(kTextSize - 1);
}

// One line is a count of one.
LineMove move_line(PlatFile *in, PlatFile *out) { return move_lines(in, out, 1); }

// Lets the platform move the lines, as the bytes they hold.
LineMove move_lines(PlatFile *in, PlatFile *out, long long count) {
  if (count <= 0) return kLineMoved;
  long long moved = plat_move_lines(in, out, count);
  if (moved < 0) return kLineWriteFailed;
  return moved == count ? kLineMoved : kLineAtEnd;
}

// Prints the remaining pieces of the line.
void print_rest_of_line(PlatFile *in) {
  char piece[kTextSize];
  while (plat_gets(in, piece, sizeof piece) != nullptr) {
    plat_print("%s", piece);
    if (piece_ends_line(piece, strlen(piece))) return;
  }
}
