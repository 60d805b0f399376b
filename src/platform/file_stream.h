// The record behind a PlatFile and the buffer moves its operations share.
#pragma once

#include <cstddef>

#include "file.h"

// One buffer serves reading and writing; large, so that lists of hundreds
// of megabytes pass with few system calls, and lines moved in bulk from a
// list go out in writes as large as its reads.
constexpr size_t kPlatFileBuffer = 256 * 1024;

// The first read of a file takes one page only: most files are opened for
// their first line or first bytes, and a large one loses one short read.
constexpr size_t kPlatFirstRead = 4096;

// How the names of the hidden files of plat_open_temp_beside begin; the
// process number and a counter follow.
constexpr char kPlatTempPrefix[] = ".razozaz-";

// What the buffer holds at the moment.
enum PlatBufferUse {
  kBufferIdle,     // nothing
  kBufferReading,  // bytes read from disk, buffer[start, fill) not yet taken
  kBufferWriting,  // bytes buffer[0, fill) waiting to be written
};

struct PlatFile {
  int fd;
  bool text;
  bool readable;
  bool writable;
  bool appending;
  bool read_failed;
  bool write_failed;
  int write_error;  // errno of the first failed write; 0 while none
  bool at_end;    // the disk gave no more bytes, or a 0x1A ended the text
  bool end_mark;  // a 0x1A cut the buffer short: its end is the file's end
  bool reserved;  // space set aside past what was written is not yet given back
  PlatWriteWatch *watch;  // shown every byte the stream is given to write, or null
  PlatBufferUse use;
  unsigned char *buffer;
  size_t start;
  size_t fill;
  size_t searched;  // text read: buffer[searched, fill) not yet searched for a 0x1A
  long long base;  // disk position of buffer[0]
  PlatFileInfo opened;  // what the disk told of the file when it was opened
};


// Makes a stream over an open descriptor, described by opened; closes fd
// and gives null when no memory is left for it.
PlatFile *file_make(int fd, const PlatFileInfo &opened, bool text, bool readable, bool writable,
                    bool appending);

// Writes n bytes to disk, going on after short writes; returns how many
// went out. A failed write marks the stream failed for good.
size_t file_write_all(PlatFile *f, const unsigned char *src, size_t n);

// Puts n bytes into the buffer of f, which is writing, writing the buffer
// out whenever it is full, and shows them to its watch; false when a
// write failed.
bool file_put(PlatFile *f, const unsigned char *src, size_t n);

// Writes out the bytes waiting in the buffer; false on failure, which
// stays recorded in the stream.
bool file_flush(PlatFile *f);

// Readies f for reading: waiting bytes are written out first, and what
// the buffer holds is cut at a 0x1A as every reader but plat_move_lines
// needs it; false when f cannot read or that write failed.
bool file_begin_reading(PlatFile *f);

// Readies f for reading as file_begin_reading does, but leaves the buffer
// unsearched, for plat_move_lines, whose own scan finds a 0x1A.
bool file_begin_reading_unsearched(PlatFile *f);

// Cuts the buffer's unsearched bytes at a 0x1A in text mode; the cut
// ends the text.
void file_search_mark(PlatFile *f);

// Readies f for writing at the position reached by reading; false when f
// cannot write or has failed a write before.
bool file_begin_writing(PlatFile *f);

// Gives back the space set aside past the end of f, once its bytes are
// written out. The bytes are whole either way, so a failure is not one
// of the stream.
void file_release_reserve(PlatFile *f);

// Reads the next block from disk into the empty buffer; false at the end
// of the file or on a read error. In text mode a 0x1A ends the data.
bool file_refill(PlatFile *f);

// Reads the next block as file_refill does, but leaves it unsearched for
// a 0x1A (text mode), for plat_move_lines.
bool file_refill_unsearched(PlatFile *f);

// Copies n bytes from src to dst without their CR bytes; returns the
// number of bytes copied.
size_t file_copy_without_cr(unsigned char *dst, const unsigned char *src, size_t n);
