#include <cstring>

#include "file.h"
#include "file_owner.h"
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

// Writes the rewritten INI file into the temporary copy temp, kept on the
// disk before its name may replace the INI file; 1, -2 when the INI file
// cannot be opened or read, -9 when the copy cannot be created or
// written. On failure no copy is left.
static int16_t write_copy(PlatReplace *copy, const char *temp, const char *group,
                          const char *key, const char *value) {
  if (!plat_replace_open(copy, temp, "wt")) return kKrvNoTempCopy;
  PlatReader in(plat_open(hiddenKRVMCI->file_name, "rt"));
  if (!in) {
    plat_replace_abandon(copy);
    return kKrvCannotOpen;
  }
  CopyState s = {copy->file, group, key, value, true, false, false, true};
  KrvLineReader lines;
  KRVConfigStartLines(&lines, in.get());
  char line[kKrvLineSize];
  bool whole = true;
  bool first = true;
  while (KRVConfigNextLine(&lines, line, &whole)) {
    // A byte order mark stays in the copy, and the line after it is judged
    // as the loader judges it; a line too long to be read is kept as it is.
    const char *text = first ? KRVConfigSkipByteOrderMark(line) : line;
    if (text != line) put(&s, kKrvByteOrderMark);
    first = false;
    if (whole)
      copy_line(&s, text);
    else
      put(&s, text);
  }
  if (plat_error(in.get())) {
    plat_replace_abandon(copy);
    return kKrvCannotOpen;
  }
  finish_copy(&s);
  if (!s.ok) {
    plat_replace_abandon(copy);
    return kKrvNoTempCopy;
  }
  return plat_replace_finish(copy, true) ? kKrvOk : kKrvNoTempCopy;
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
  PlatReplace copy;
  int16_t status = find_temp_name(temp, sizeof temp)
                       ? write_copy(&copy, temp, group, key, value)
                       : kKrvNoTempCopy;
  if (status == kKrvOk) status = replace_with_copy(&copy, hiddenKRVMCI->file_name);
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
