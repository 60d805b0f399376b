// Buffered file streams with DOS text and binary modes.
//
// Text reading drops CR bytes and stops at a 0x1A byte; text writing
// writes each LF as CR LF; binary passes bytes unchanged. Positions and
// sizes are those of the bytes on disk. Nothing is ever locked: sharing
// "deny none" is what POSIX does anyway.
#pragma once

#include <cstddef>

#include "disk.h"

struct PlatFile;

// Opens path with a C mode string ("rt", "rb", "wt", "wb", "r+", "a", ...;
// text unless it holds 'b'; with 'n' only a regular file that is no link is
// opened, and a pipe is not waited for). An existing file is found case-blind when the
// exact name is missing; a file created whose name matches an existing one
// case-blind replaces that one. Null when it cannot be opened.
PlatFile *plat_open(const char *path, const char *mode);

// Describes the file f as the disk told it when f was opened (its kind,
// size and change time then), without asking the disk again.
const PlatFileInfo &plat_opened_info(const PlatFile *f);

// Creates a new, empty file with a unique hidden name in the directory of
// path, for writing (text unless mode holds 'b'), and writes its name into
// temp_out. Null when none can be made or the name does not fit.
PlatFile *plat_open_temp_beside(const char *path, const char *mode,
                                char *temp_out, size_t size);

// Tells whether name is one that plat_open_temp_beside made for a process
// that no longer runs.
bool plat_stale_temp_name(const char *name);

// Flushes and closes f; 0, or -1 when a write or the close itself failed,
// with errno saying why (the first failed write's reason).
int plat_close(PlatFile *f);

// Reads up to n bytes (text rules apply in text mode); returns the count.
size_t plat_read(PlatFile *f, void *buf, size_t n);

// Reads one line as fgets does: at most size - 1 bytes, stopping after the
// first LF, which is kept. Null at the end of the file with nothing read.
char *plat_gets(PlatFile *f, char *buf, int size);

// The next line of f, when it lies whole in f's buffer: its bytes as
// stored (CRs kept), its LF included, from the pointer returned and their
// count in *length. The line stays unread until plat_take_line. Null when
// the line is not whole in the buffer or nothing is left: plat_gets reads
// it then. Valid until the next operation on f.
const char *plat_peek_line(PlatFile *f, size_t *length);

// Takes the line plat_peek_line gave, of length bytes, as read.
void plat_take_line(PlatFile *f, size_t length);

// Writes n bytes (LF as CR LF in text mode); returns n, or less on error.
size_t plat_write(PlatFile *f, const void *buf, size_t n);

// Writes a zero-terminated text; 0, or -1 on error.
int plat_puts(PlatFile *f, const char *text);

// Tells whether a read or write on f has failed.
bool plat_error(PlatFile *f);

// Position of the next byte to read or write, in bytes on disk.
long long plat_tell(PlatFile *f);

// Goes back to the start of the file; 0 or -1.
int plat_rewind(PlatFile *f);

// Size of the open file in bytes on disk, or -1.
long long plat_size(PlatFile *f);

// Writes out everything buffered and asks the disk to keep it; 0 or -1.
int plat_sync(PlatFile *f);

// Sets disk space aside for the first bytes bytes of f, a file about to
// be written from its start, without changing its size; what is not
// written is given back when f is synced or closed. Where the system
// cannot, nothing happens. True when the space was set aside.
bool plat_reserve(PlatFile *f, long long bytes);

// What is shown every byte a stream is given to write, in order, as the
// stream takes it into its buffer: in text mode with each LF already made
// CR LF. A watch that takes something of the bytes (a CRC) in the pass
// that copies them may move the lines of plat_move_lines itself: move
// counts up to want LFs of from[0, len) as plat_scan_lines does (before
// from[0] stands a CR when after_cr), copies the bytes counted to to and
// takes them as seen would, and returns the LFs counted, with *span as
// plat_scan_lines gives it. Null: the stream copies them and shows seen.
struct PlatWriteWatch {
  void (*seen)(void *context, const unsigned char *bytes, size_t n);
  long long (*move)(void *context, const unsigned char *from, size_t len, unsigned char *to,
                    bool after_cr, long long want, size_t *span);
  void *context;
};

// From now on shows watch (which must outlive the stream's writes) the
// bytes that f is given to write; null stops it. Meant for a stream
// written front to back.
void plat_watch_writes(PlatFile *f, PlatWriteWatch *watch);

// Moves n whole lines from in to out, or skips them when out is null. A
// line is every byte up to its LF as stored, a NUL, a lone CR and a byte
// above 0x7F among them; only an LF without a CR right before it goes out
// as CR LF, as text writing makes it, and a last line without LF is a
// line too. Returns the lines moved, fewer than n only at the end of in's
// text; or -1 when a write failed, or when either stream is not a text
// stream or out appends (then nothing is moved).
long long plat_move_lines(PlatFile *in, PlatFile *out, long long n);

// Reads f on to the end of its text and tells whether a 0x1A ended it
// there (text streams only; false for others).
bool plat_text_end_marked(PlatFile *f);
