// The store's own pieces, shared by loading, lookup and saving, and open to
// the library's tests.
#pragma once

#include <cstddef>

#include "file.h"
#include "krvini.h"

// Lines are read through a buffer of this size: a line of up to 510
// characters and its line end is read whole; a longer one is no line at
// all, so that no piece of it is ever judged as a line of its own.
constexpr int kKrvLineSize = 512;

// Where the store takes its memory from. Tests replace it to make memory
// run out after a number of blocks, or to count the blocks still held.
struct KrvHeap {
  void *(*alloc)(size_t size);
  void (*release)(void *block);
};
extern KrvHeap KRVConfigHeap;

// Puts the C library's malloc and free back in place.
void KRVConfigHeapReset();

// Returns a zeroed block of size bytes from the store's heap, or null.
void *KRVConfigZeroed(size_t size);

// Returns a zeroed node of type Node from the store's heap, or null.
template <typename Node>
Node *KRVConfigNewNode() {
  return static_cast<Node *>(KRVConfigZeroed(sizeof(Node)));
}

// Returns a heap copy of text of exactly its length, or null when memory
// runs out.
char *KRVConfigCopyText(const char *text);

// Trims text in place: spaces at both ends, then up to two line-end
// characters at its end.
void KRVConfigAllTrim(char *text);

// Releases the sections from *group to the end of the chain, with their
// items, and sets *group to null.
void KRVConfigFreeGroup(ConfigGroup **group);

// Releases the items from *item to the end of the chain, and sets *item
// to null.
void KRVConfigFreeItem(ConfigItem **item);

// The first section named group, case-blind, or null.
ConfigGroup *KRVConfigFindGroup(const char *group);

// The first item of section in whose key is key, case-blind, or null.
ConfigItem *KRVConfigFindItem(ConfigGroup *in, const char *key);

// The UTF-8 byte order mark that some editors write at the start of a file.
constexpr char kKrvByteOrderMark[] = "\xEF\xBB\xBF";

// The first line of a file without a UTF-8 byte order mark at its start,
// so that the mark does not hide the file's first header or key.
const char *KRVConfigSkipByteOrderMark(const char *first_line);

// How the loader reads one line.
enum KrvLineKind {
  kKrvHeaderLine,  // first character "["
  kKrvKeyLine,     // not a header or comment, and holds "="
  kKrvOtherLine,   // comment, blank or anything else: ignored
};

// Tells how the loader reads line.
KrvLineKind KRVConfigLineKind(const char *line);

// Writes into name (kKrvLineSize bytes) the section name of a header line:
// the text after "[" up to the first "]", unchanged; without a "]", the
// rest of the line without its line end.
void KRVConfigHeaderName(const char *line, char *name);

// Splits a key line at its first "=" into key and value (kKrvLineSize
// bytes each): the key trimmed; the value cut at its first ";", then
// trimmed.
void KRVConfigSplitKeyLine(const char *line, char *key, char *value);

// Reads the lines of an INI file as the loader and the writer read them.
struct KrvLineReader {
  PlatFile *in;
  char ahead[kKrvLineSize];  // the piece after a piece without a line end
  bool have_ahead;
  bool in_long_line;  // the pieces that follow belong to a line too long
};

// Starts reading the lines of in.
void KRVConfigStartLines(KrvLineReader *r, PlatFile *in);

// Reads the next piece of the file into line (kKrvLineSize bytes): a whole
// line, with *whole set; or a piece of a line too long for the buffer,
// with *whole clear, which the loader skips and the writer copies as it
// is. False at the end of the file.
bool KRVConfigNextLine(KrvLineReader *r, char *line, bool *whole);
