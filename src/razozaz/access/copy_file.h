// Copying files into the setup: a complete copy replaces the destination
// or nothing does, links are not followed, and the copy keeps the
// source's modification time and is open to no more users than it.
#pragma once

#include <cstdint>

// Results of CopyFile.
enum CopyResult {
  kCopyMade = 0,    // the destination holds a complete copy (or is the source)
  kCopyFailed = 1,  // nothing changed at the destination
};

// Copies source to destination byte for byte. Does nothing when both name
// one file. An existing destination is replaced only by a complete copy.
// A source that is a link, a pipe or a device is not copied. Each open
// waits at most time_out seconds (0 or less: no limit) for a file that
// another program holds.
CopyResult CopyFile(const char *source, const char *destination, int32_t time_out);

// Reads the CRC a list's header line carries from the first line
// (without its line end); false when the line is no header.
using HeaderCrcReader = bool (*)(const char *first_line, uint16_t *crc);

// Results of CopyCheckedList.
enum CheckedCopy {
  kCheckedCopyMade = 0,      // the destination holds the list, its CRC matched
  kCheckedCopyBadCrc = 1,    // the body's CRC is not the header's: nothing replaced
  kCheckedCopyNoHeader = 2,  // the first line is no header: nothing replaced
  kCheckedCopyFailed = 3,    // the list could not be read or written: nothing replaced
  kCheckedCopyUnsynced = 4,  // the destination holds the list, its CRC matched,
                             // but its directory could not be synced
};

// Copies the list source to a work file beside destination, computing the
// CRC-16 of every byte after its first LF up to a 0x1A that ends the text
// (as stored, and in its CR LF form, for a list whose lines came to end in
// LF alone), and renames the work file over destination only when that
// CRC is the one header_crc reads from the first line of the same bytes. Source and
// destination that name one file give kCheckedCopyFailed: nothing is copied.
// Opens wait as those of CopyFile.
CheckedCopy CopyCheckedList(const char *source, const char *destination,
                            HeaderCrcReader header_crc, int32_t time_out);
