// Reading node list and nodediff lines of any length through fixed
// buffers: a line is read as text in pieces of at most 254 characters, or
// moved as the bytes it holds, but it is always counted, copied and
// compared as one whole line.
#pragma once

#include <cstddef>

#include "config_info.h"
#include "file.h"

// The longest first line that is held whole for a comparison or for
// reading the header, its LF included. Real header lines are far shorter.
constexpr size_t kFirstLineMax = 8192;

// Size of a buffer that holds a first line read by read_first_line.
constexpr size_t kFirstLineBuffer = kFirstLineMax + 2;

// Outcomes of read_first_line.
enum FirstLine {
  kFirstLineRead = 0,     // buf holds the whole line
  kFirstLineNone = 1,     // the file has no line at all
  kFirstLineTooLong = 2,  // the line is longer than kFirstLineMax
};

// Reads the next whole line of f, its LF kept, into buf of
// kFirstLineBuffer bytes and its length into *length.
FirstLine read_first_line(PlatFile *f, char *buf, size_t *length);

// Tells whether the next lines of a and b (their first lines, as a rule)
// are the same, compared whole and byte for byte. A file without a line,
// or with one past the bound, matches nothing.
bool first_lines_match(PlatFile *a, PlatFile *b);

// Tells whether a piece that plat_gets read into a buffer of kTextSize
// bytes is the end of its line: it holds the LF, or the file ended first.
bool piece_ends_line(const char *piece, size_t length);

// Outcomes of move_line.
enum LineMove {
  kLineMoved = 0,        // one whole line was read (and written)
  kLineAtEnd = 1,        // the file had no line left
  kLineWriteFailed = 2,  // writing to the output failed
};

// Moves the next whole line of in to out, every byte as it stands but an
// LF without CR, which goes out as CR LF; with out null the line is only
// read and dropped.
LineMove move_line(PlatFile *in, PlatFile *out);

// Moves count whole lines of in to out as count calls of move_line would;
// with out null they are only read and dropped. kLineAtEnd when in ended
// first.
LineMove move_lines(PlatFile *in, PlatFile *out, long long count);

// Reads the rest of a line whose first piece has been read and prints it.
void print_rest_of_line(PlatFile *in);
