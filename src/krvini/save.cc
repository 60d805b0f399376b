#include <cstring>

#include "file.h"
#include "fs.h"
#include "krvini_store.h"
#include "store_change.h"
#include "temp_copy.h"
#include "text.h"

// The copy in progress: where it goes and what has been done so far.
struct CopyState {
  PlatFile *out;
  const char *group;
  const char *key;
  const char *value;
  bool at_line_start;  // the text written so far ends with a line end
  bool in_section;     // the last header named the section
  bool written;        // the key line has been written
  bool ok;             // every write succeeded
};

// Writes text to the copy.
static void put(CopyState *s, const char *text) {
  if (text[0] == '\0') return;
  if (plat_puts(s->out, text) != 0) s->ok = false;
  s->at_line_start = text[strlen(text) - 1] == '\n';
}

// Writes the line "key=value", on a line of its own.
static void put_key_line(CopyState *s) {
  if (!s->at_line_start) put(s, "\n");
  put(s, s->key);
  put(s, "=");
  put(s, s->value);
  put(s, "\n");
  s->written = true;
}

// Tells whether line is a key line of the key being saved.
static bool is_line_of_key(const char *line, const char *key) {
  if (KRVConfigLineKind(line) != kKrvKeyLine) return false;
  char line_key[kKrvLineSize];
  char line_value[kKrvLineSize];
  KRVConfigSplitKeyLine(line, line_key, line_value);
  return equal_nocase(line_key, key);
}

// Copies one line, read as the loader reads it, replacing lines of the key
// in the section and adding the key before the header that ends the
// section when it was missing there.
static void copy_line(CopyState *s, const char *line) {
  if (KRVConfigLineKind(line) == kKrvHeaderLine) {
    if (s->in_section && !s->written) put_key_line(s);
    char name[kKrvLineSize];
    KRVConfigHeaderName(line, name);
    s->in_section = equal_nocase(name, s->group);
    put(s, line);
  } else if (s->in_section && is_line_of_key(line, s->key)) {
    put_key_line(s);
  } else {
    put(s, line);
  }
}

// Adds at the end of the copy what is still missing: the key line in the
// last section, or a new section after a blank line.
static void finish_copy(CopyState *s) {
  if (s->written) return;
  if (!s->in_section) {
    if (!s->at_line_start) put(s, "\n");
    put(s, "\n");
    put(s, "[");
    put(s, s->group);
    put(s, "]\n");
  }
  put_key_line(s);
}

// Writes the rewritten INI file into the temporary copy temp; 1, -2 when
// the INI file cannot be opened or read, -9 when the copy cannot be
// created or written. On failure no copy is left.
static int16_t write_copy(const char *temp, const char *group, const char *key,
                          const char *value) {
  PlatFile *out = plat_open(temp, "wt");
  if (!out) return kKrvNoTempCopy;
  PlatFile *in = plat_open(hiddenKRVMCI->file_name, "rt");
  if (!in) {
    plat_close(out);
    plat_remove(temp);
    return kKrvCannotOpen;
  }
  CopyState s = {out, group, key, value, true, false, false, true};
  char line[kKrvLineSize];
  bool first = true;
  while (plat_gets(in, line, kKrvLineSize)) {
    // A byte order mark stays in the copy, and the line after it is judged
    // as the loader judges it.
    const char *text = first ? KRVConfigSkipByteOrderMark(line) : line;
    if (text != line) put(&s, kKrvByteOrderMark);
    first = false;
    copy_line(&s, text);
  }
  bool read_ok = !plat_error(in);
  plat_close(in);
  if (read_ok) finish_copy(&s);
  // The copy must be on the disk before its name replaces the INI file.
  bool write_ok = s.ok && plat_sync(out) == 0;
  write_ok = plat_close(out) == 0 && write_ok;
  if (read_ok && write_ok) return kKrvOk;
  plat_remove(temp);
  return read_ok ? kKrvNoTempCopy : kKrvCannotOpen;
}

// Sets key in section group to value in the file and in the store.
int16_t SaveConfigString(const char *group, const char *key, const char *value) {
  if (!hiddenKRVMCI) return kKrvNoGroup;
  StoreChange change;
  if (!prepare_change(&change, group, key, value)) {
    discard_change(&change);
    return kKrvNoMemory;
  }
  char temp[16];
  int16_t status = find_temp_name(temp, sizeof temp)
                       ? write_copy(temp, group, key, value)
                       : kKrvNoTempCopy;
  if (status == kKrvOk) status = replace_with_copy(temp, hiddenKRVMCI->file_name);
  if (status == kKrvOk)
    commit_change(&change);
  else
    discard_change(&change);
  return status;
}

// Sets key in section group to value written in decimal.
int16_t SaveConfigLong(const char *group, const char *key, int32_t value) {
  char text[kKrvNumberSize];
  format_text(text, sizeof text, "%ld", static_cast<long>(value));
  return SaveConfigString(group, key, text);
}
