#include "make_diff.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console.h"
#include "diff_check.h"
#include "exit_codes.h"
#include "file.h"
#include "file_owner.h"
#include "fs.h"
#include "line_diff.h"
#include "line_read.h"
#include "nlnames.h"
#include "nodediff.h"
#include "os.h"
#include "path.h"
#include "replace.h"
#include "scratch_dir.h"
#include "shared_open.h"
#include "text.h"
#include "week_file.h"

namespace {

// The first size of a reading block; a longer line makes it grow.
constexpr size_t kBlockSize = 1 << 17;

// Reads a file's text in large blocks and hands out its lines whole: up
// to and including each LF, the last one maybe without. A 0x1A ends the
// text, as it ends a list for the applier.
struct LineSource {
  PlatFile *file = nullptr;
  std::vector<char> buf;
  size_t start = 0;     // the unread bytes are buf[start, end)
  size_t end = 0;
  bool drained = false;  // nothing more comes from the file
  bool failed = false;   // a read failed

  ~LineSource() {
    if (file != nullptr) plat_close(file);
  }
};

// Opens path for reading lines, waiting at most time_out seconds for a
// list another program holds; false when it cannot be opened.
bool open_source(LineSource *s, const char *path, int32_t time_out) {
  s->file = open_shared(path, "rb", time_out);
  if (s->file == nullptr) return false;
  s->buf.resize(kBlockSize);
  return true;
}

// Reads more of the file behind the unread bytes, moving them to the front
// of the buffer, and growing it when they fill it.
void refill(LineSource *s) {
  size_t left = s->end - s->start;
  memmove(s->buf.data(), s->buf.data() + s->start, left);
  s->start = 0;
  s->end = left;
  if (s->end == s->buf.size()) s->buf.resize(s->buf.size() * 2);
  size_t got = plat_read(s->file, s->buf.data() + s->end, s->buf.size() - s->end);
  if (got == 0) {
    s->drained = true;
    s->failed = plat_error(s->file);
    return;
  }
  const void *mark = memchr(s->buf.data() + s->end, 0x1A, got);
  if (mark != nullptr) {
    got = static_cast<size_t>(static_cast<const char *>(mark) - (s->buf.data() + s->end));
    s->drained = true;
  }
  s->end += got;
}

// Gives the next line in *line and *length; false at the end of the text.
bool next_line(LineSource *s, const char **line, size_t *length) {
  for (;;) {
    const char *p = s->buf.data() + s->start;
    size_t left = s->end - s->start;
    const void *lf = memchr(p, '\n', left);
    if (lf != nullptr || (s->drained && left > 0)) {
      *line = p;
      *length = lf != nullptr ? static_cast<size_t>(static_cast<const char *>(lf) - p) + 1 : left;
      s->start += *length;
      return true;
    }
    if (s->drained) return false;
    refill(s);
  }
}

// A line's text without its line end, and whether it had an LF: the line
// as the applier reads and writes it, whatever its line end was.
struct LineBody {
  const char *text;
  size_t length;
  bool lf;
};

LineBody body_of(const char *line, size_t length) {
  LineBody b{line, length, false};
  if (length > 0 && line[length - 1] == '\n') {
    b.lf = true;
    --b.length;
    if (b.length > 0 && line[b.length - 1] == '\r') --b.length;
  }
  return b;
}

bool same_body(const LineBody &a, const LineBody &b) {
  return a.lf == b.lf && a.length == b.length && memcmp(a.text, b.text, a.length) == 0;
}

// A 64-bit hash of a line's body, eight bytes at a time.
uint64_t hash_body(const LineBody &b) {
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ (static_cast<uint64_t>(b.length) * 2 + (b.lf ? 1 : 0));
  const char *p = b.text;
  size_t n = b.length;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    memcpy(&w, p, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  uint64_t w = 0;
  memcpy(&w, p, n);
  h = (h ^ w) * 0xC4CEB9FE1A85EC53ULL;
  return h ^ (h >> 29);
}

// Numbers the distinct line hashes of both lists: lines of one hash are
// one class. Lines of one hash that differ are told apart when the script
// is written, where both are read again. A slot holds a class number, and
// the class's hash is kept once, beside it: four bytes a slot.
struct ClassTable {
  std::vector<uint32_t> slot;  // kNoClass where a slot is free
  std::vector<uint64_t> hash;  // the hash of each class
};

constexpr uint32_t kNoClass = UINT32_MAX;

// Puts class id into the slots of t.
void place(ClassTable *t, uint32_t id) {
  size_t mask = t->slot.size() - 1;
  size_t i = static_cast<size_t>(t->hash[id]) & mask;
  while (t->slot[i] != kNoClass) i = (i + 1) & mask;
  t->slot[i] = id;
}

// Gives t at least size slots when it has fewer, placing its classes anew.
void resize_slots(ClassTable *t, size_t size) {
  if (size <= t->slot.size()) return;
  std::vector<uint32_t>().swap(t->slot);
  t->slot.assign(size, kNoClass);
  for (uint32_t id = 0; id < t->hash.size(); ++id) place(t, id);
}

// Makes room for more classes, keeping the slots at most two thirds full.
void reserve_classes(ClassTable *t, size_t more) {
  size_t want = t->hash.size() + more;
  t->hash.reserve(want);
  size_t size = 1024;
  while (size / 3 * 2 <= want) size *= 2;
  resize_slots(t, size);
}

// Doubles the slots of t when they are two thirds full.
void grow_if_full(ClassTable *t) {
  if (t->hash.size() >= t->slot.size() / 3 * 2) resize_slots(t, t->slot.empty() ? 1024 : t->slot.size() * 2);
}

// The class of hash h, a new one when h is new.
uint32_t class_of(ClassTable *t, uint64_t h) {
  grow_if_full(t);
  size_t mask = t->slot.size() - 1;
  for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
    uint32_t id = t->slot[i];
    if (id == kNoClass) {
      t->slot[i] = static_cast<uint32_t>(t->hash.size());
      t->hash.push_back(h);
      return t->slot[i];
    }
    if (t->hash[id] == h) return id;
  }
}

// The number of lines a file of its size holds, judged by the lines in
// its first block.
size_t expected_lines(LineSource *s) {
  if (s->end == s->start) refill(s);
  size_t seen = s->end - s->start;
  if (seen == 0) return 0;
  size_t lfs = static_cast<size_t>(std::count(s->buf.data() + s->start, s->buf.data() + s->end, '\n'));
  long long size = plat_size(s->file);
  if (size <= 0 || lfs == 0) return 1;
  return static_cast<size_t>(static_cast<double>(size) / static_cast<double>(seen) *
                             static_cast<double>(lfs)) + 1;
}

// Lines whose slots are looked up together, so that the memory reads of
// one overlap those of the others.
constexpr size_t kLookAhead = 32;

// Reads the lines of the list at path into the classes of t, in order;
// false when it cannot be read. Room is made at once for its lines and,
// for the first list, for as many classes (share_new: for the new
// classes of a list much like the first, a sixteenth of its lines).
bool class_lines(const char *path, int32_t time_out, ClassTable *t, std::vector<uint32_t> *lines,
                 bool share_new) {
  LineSource s;
  if (!open_source(&s, path, time_out)) return false;
  size_t expected = expected_lines(&s);
  lines->reserve(expected + expected / 64);
  reserve_classes(t, share_new ? expected / 16 : expected + expected / 64);
  uint64_t batch[kLookAhead];
  const char *line = nullptr;
  size_t length = 0;
  for (;;) {
    size_t n = 0;
    while (n < kLookAhead && next_line(&s, &line, &length)) batch[n++] = hash_body(body_of(line, length));
    if (n == 0) break;
    size_t mask = t->slot.size() - 1;
    for (size_t i = 0; i < n; ++i) __builtin_prefetch(&t->slot[static_cast<size_t>(batch[i]) & mask]);
    for (size_t i = 0; i < n; ++i) {
      uint32_t id = t->slot[static_cast<size_t>(batch[i]) & mask];
      if (id != kNoClass) __builtin_prefetch(&t->hash[id]);
    }
    for (size_t i = 0; i < n; ++i) lines->push_back(class_of(t, batch[i]));
  }
  return !s.failed;
}

// Writes the edit script to out and counts what it holds.
struct ScriptOut {
  PlatFile *out;
  MadeDiff *made;
  bool ok;
};

// Writes one line of the script: body and CR LF, or without a line end
// when the line had none (the last line of a list).
void put_line(ScriptOut *w, const LineBody &b) {
  if (plat_write(w->out, b.text, b.length) != b.length) w->ok = false;
  if (b.lf && plat_write(w->out, "\r\n", 2) != 2) w->ok = false;
  w->made->bytes += static_cast<long long>(b.length) + (b.lf ? 2 : 0);
}

// Writes a command such as "C118".
void put_command(ScriptOut *w, char letter, uint64_t count) {
  if (count == 0) return;
  char text[32];
  int n = snprintf(text, sizeof text, "%c%llu\r\n", letter, static_cast<unsigned long long>(count));
  if (n <= 0 || plat_write(w->out, text, static_cast<size_t>(n)) != static_cast<size_t>(n)) w->ok = false;
  w->made->bytes += n;
  ++w->made->commands;
  if (letter == 'A') w->made->added += count;
  if (letter == 'D') w->made->deleted += count;
}

// Writes count lines of new, each as one line of the script.
bool put_added(ScriptOut *w, LineSource *in, uint64_t count) {
  put_command(w, 'A', count);
  const char *line = nullptr;
  size_t length = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (!next_line(in, &line, &length)) return false;
    put_line(w, body_of(line, length));
  }
  return true;
}

// Copies count lines that the classes call equal, comparing each pair; a
// pair whose hashes agree but whose lines differ is deleted and added.
bool put_copied(ScriptOut *w, LineSource *old_in, LineSource *new_in, uint64_t count) {
  uint64_t same = 0;
  const char *a = nullptr, *b = nullptr;
  size_t a_length = 0, b_length = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (!next_line(old_in, &a, &a_length) || !next_line(new_in, &b, &b_length)) return false;
    LineBody new_body = body_of(b, b_length);
    if (same_body(body_of(a, a_length), new_body)) {
      ++same;
      continue;
    }
    put_command(w, 'C', same);
    same = 0;
    put_command(w, 'D', 1);
    put_command(w, 'A', 1);
    put_line(w, new_body);
  }
  put_command(w, 'C', same);
  return true;
}

// Writes the nodediff of runs: the old list's first line, then the
// commands, reading both lists once more from their start.
bool write_script(const char *old_list, const char *new_list, int32_t time_out,
                  const std::vector<EditRun> &runs,
                  PlatFile *out, MadeDiff *made) {
  ScriptOut w{out, made, true};
  {
    LineSource old_first;
    const char *line = nullptr;
    size_t length = 0;
    if (!open_source(&old_first, old_list, time_out) || !next_line(&old_first, &line, &length))
      return false;
    LineBody first = body_of(line, length);
    first.lf = true;
    put_line(&w, first);
  }
  // The commands start over from the old list's first line.
  LineSource old_lines, new_in;
  if (!open_source(&old_lines, old_list, time_out) || !open_source(&new_in, new_list, time_out))
    return false;
  const char *skipped = nullptr;
  size_t skipped_length = 0;
  for (const EditRun &r : runs) {
    bool read = true;
    if (r.kind == kEditCopy) read = put_copied(&w, &old_lines, &new_in, r.count);
    if (r.kind == kEditAdd) read = put_added(&w, &new_in, r.count);
    if (r.kind == kEditDelete) {
      put_command(&w, 'D', r.count);
      for (uint32_t i = 0; i < r.count && read; ++i) read = next_line(&old_lines, &skipped, &skipped_length);
    }
    if (!read || !w.ok) return false;
  }
  return !old_lines.failed && !new_in.failed;
}

// Tells whether the lists at a and b hold the same lines, each line's end
// aside (LF or CR LF), up to the 0x1A that may end either.
bool same_lines(const char *a, const char *b, int32_t time_out) {
  LineSource sa, sb;
  if (!open_source(&sa, a, time_out) || !open_source(&sb, b, time_out)) return false;
  const char *la = nullptr, *lb = nullptr;
  size_t na = 0, nb = 0;
  for (;;) {
    bool more_a = next_line(&sa, &la, &na);
    bool more_b = next_line(&sb, &lb, &nb);
    if (!more_a || !more_b) return more_a == more_b && !sa.failed && !sb.failed;
    if (!same_body(body_of(la, na), body_of(lb, nb))) return false;
  }
}

// Applies the script at script_path to old_list as a weekly run applies a
// nodediff, in a scratch directory inside work_dir, and compares what it
// makes with new_list. 0, or the exit code after a status line.
int check_script(const ConfigInfo &run_settings, const char *old_list, const char *new_list,
                 const char *script_path, const char *work_dir) {
  char scratch[kTextSize];
  if (!plat_make_scratch_dir(work_dir, "makediff", scratch, sizeof scratch)) {
    plat_print("■ Could not make a scratch directory in %s to check the nodediff!\n",
               work_dir[0] != '\0' ? work_dir : ".");
    print_reason(errno);
    return kNoTempFile;
  }
  ConfigInfo settings = run_settings;
  copy_text(settings.TempDirectory, sizeof settings.TempDirectory, scratch);
  copy_text(settings.NewNodeListName, sizeof settings.NewNodeListName, "NODELIST");
  settings.DeleteOldNodeList = 0;
  settings.DeleteNodeDiffs = 0;
  char made[kTextSize] = "";
  // What the applier says of its work file is shown only when the check
  // fails: a nodediff that checks out needs no line of its own.
  bool hold = !plat_console_holding();
  if (hold) plat_console_hold();
  int applied = nodediff_made(settings, old_list, script_path, made, false, nullptr);
  bool same = applied == kDiffApplied && same_lines(made, new_list, settings.SharedFileTimeOut);
  if (hold) plat_console_release(applied != kDiffApplied);
  plat_remove_tree(scratch);
  if (applied != kDiffApplied) {
    plat_print("■ The nodediff made from %s does not apply to it; nothing written!\n", old_list);
    return applied;
  }
  if (!same) {
    plat_print("■ The nodediff made from %s does not give %s; nothing written!\n", old_list,
               new_list);
    return kBadCrc;
  }
  return kDiffApplied;
}

// What a file given as a list is, told by its first two lines as a
// weekly run tells a nodediff from a list.
enum InputKind {
  kInputUnreadable = 0,  // it cannot be opened
  kInputEmpty = 1,       // it holds no line
  kInputNoHeader = 2,    // its first line gives no day number, year and CRC
  kInputDiff = 3,        // its second line is an edit command
  kInputList = 4,        // a list by its header; its CRC is not yet checked
};

// A list given to make a nodediff from or to: its header line and date.
struct InputList {
  std::string first_line;  // its LF included, a CR before it dropped
  int16_t day;
  int16_t year;
};

// Reads the first two lines of the file at path into *list and tells what
// the file is.
InputKind read_input(const char *path, int32_t time_out, InputList *list) {
  PlatReader f(open_shared(path, "rt", time_out));
  if (!f) return kInputUnreadable;
  char line[kFirstLineBuffer];
  size_t length = 0;
  FirstLine first = read_first_line(f.get(), line, &length);
  if (first == kFirstLineNone) return kInputEmpty;
  uint16_t crc = 0;
  if (first != kFirstLineRead || parse_nl_day(line, list->day, list->year) != 0 ||
      !header_crc_of(line, &crc))
    return kInputNoHeader;
  list->first_line.assign(line, length);
  if (read_first_line(f.get(), line, &length) == kFirstLineRead && is_edit_command(line))
    return kInputDiff;
  return kInputList;
}

// Tells what the file at path is and checks a list's CRC; 0, or the exit
// code after a status line.
int check_input(const ConfigInfo &settings, const char *path, InputList *list) {
  InputKind kind = read_input(path, settings.SharedFileTimeOut, list);
  if (kind == kInputList) {
    uint16_t embedded = 0, calculated = 0;
    ListCheck check = check_list(path, &embedded, &calculated, settings.SharedFileTimeOut);
    if (check == kListBadCrc) {
      plat_print("■ %s: CRC %05u does not match, calculated %05u; no nodediff made!\n", path,
                 static_cast<unsigned>(embedded), static_cast<unsigned>(calculated));
      return kBadCrc;
    }
    // The file may have changed since its first lines were read.
    if (check == kListUnreadable) kind = kInputUnreadable;
    if (check == kListNoHeader) kind = kInputNoHeader;
  }
  if (kind == kInputUnreadable) {
    plat_print("■ Could not access the nodelist %s!\n", path);
    print_reason(errno);
  }
  if (kind == kInputEmpty) plat_print("■ %s is empty, not a node list!\n", path);
  if (kind == kInputNoHeader)
    plat_print("■ %s is no node list: its first line gives no day number, year and CRC!\n", path);
  if (kind == kInputDiff)
    plat_print("■ %s is a nodediff for the list of day %d of %d, not a node list!\n", path,
               list->day, list->year);
  return kind == kInputList ? kDiffApplied : kNoNodelist;
}

// Checks that both files are good lists, the new one newer, or of the
// same day with another first line: the network's re-issue of the day's
// list, whose header carries another CRC. 0, or the exit code after a
// status line.
int check_inputs(const ConfigInfo &settings, const char *old_list, const char *new_list) {
  InputList old_in{}, new_in{};
  if (int bad = check_input(settings, old_list, &old_in)) return bad;
  if (int bad = check_input(settings, new_list, &new_in)) return bad;
  if (new_in.year < old_in.year || (new_in.year == old_in.year && new_in.day < old_in.day)) {
    plat_print("■ %s (day %d of %d) is not newer than %s (day %d of %d); no nodediff made!\n",
               new_list, new_in.day, new_in.year, old_list, old_in.day, old_in.year);
    return kWrongDiff;
  }
  if (new_in.year == old_in.year && new_in.day == old_in.day &&
      new_in.first_line == old_in.first_line) {
    plat_print("■ %s and %s are the same issue of the list of day %d of %d (the same first "
               "line); there is no nodediff to make!\n",
               old_list, new_list, old_in.day, old_in.year);
    return kWrongDiff;
  }
  return kDiffApplied;
}

// The directory for the work file of a nodediff written to standard
// output: the system's temporary directory.
void temp_dir_for_stdout(char *dir, size_t size) {
  const char *names[] = {"TMPDIR", "TEMP", "TMP"};
  for (const char *name : names) {
    const char *value = getenv(name);
    if (value != nullptr && value[0] != '\0' &&
        format_text(dir, size, "%s%s", value, plat_is_separator(value[strlen(value) - 1]) ? "" : "/"))
      return;
  }
  copy_text(dir, size, kPlatOsTempDir);
}

// Writes the finished work file to standard output as it is.
bool copy_to_stdout(const char *path) {
  PlatFile *f = plat_open(path, "rb");
  if (f == nullptr) return false;
  static char block[64 * 1024];
  size_t got = 0;
  while ((got = plat_read(f, block, sizeof block)) > 0) plat_os_write_stdout_bytes(block, got);
  bool ok = !plat_error(f);
  plat_close(f);
  return ok;
}

// Makes the script into the work file r, checks it and keeps it; 0 or the
// exit code after a status line.
int make_checked(const ConfigInfo &settings, const char *old_list, const char *new_list,
                 const char *diff_path,
                 const char *work_dir, PlatReplace *r, MadeDiff *made) {
  ClassTable table;
  std::vector<uint32_t> old_lines, new_lines;
  const int32_t time_out = settings.SharedFileTimeOut;
  if (!class_lines(old_list, time_out, &table, &old_lines, false) ||
      !class_lines(new_list, time_out, &table, &new_lines, true)) {
    plat_print("■ Could not read %s or %s!\n", old_list, new_list);
    print_reason(errno);
    plat_replace_abandon(r);
    return kNoNodelist;
  }
  uint32_t classes = static_cast<uint32_t>(table.hash.size());
  table = ClassTable();
  std::vector<EditRun> runs = diff_lines(old_lines, new_lines, classes);
  std::vector<uint32_t>().swap(old_lines);
  std::vector<uint32_t>().swap(new_lines);
  bool written = write_script(old_list, new_list, time_out, runs, r->file, made);
  if (!written) plat_replace_abandon(r);
  // A nodediff that gets its name is on the disk first; one only copied
  // to standard output need not be.
  if (!written || !plat_replace_finish(r, strcmp(diff_path, "-") != 0)) {
    int reason = errno;
    plat_print("■ Could not write the nodediff %s!\n", diff_path);
    print_reason(reason);
    return kNoTempFile;
  }
  int checked = check_script(settings, old_list, new_list, r->temp, work_dir);
  if (checked != kDiffApplied) {
    plat_replace_abandon(r);
    return checked;
  }
  bool kept = strcmp(diff_path, "-") == 0 ? copy_to_stdout(r->temp) : plat_replace_commit(r, diff_path);
  if (strcmp(diff_path, "-") == 0) plat_replace_abandon(r);
  if (!kept && r->unsynced) {
    print_unsynced(diff_path, errno);
    return kNoTempFile;
  }
  if (!kept) {
    plat_print("■ Could not write the nodediff %s!\n", diff_path);
    print_reason(errno);
    return kNoTempFile;
  }
  return kDiffApplied;
}

// Tells whether diff_path names the list at list, and then says so naming
// both: the same name without regard to case, or the same file (through a
// link or another spelling of its path).
bool names_the_list(const char *diff_path, const char *list) {
  if (!plat_same_path(diff_path, list)) return false;
  plat_print("■ The nodediff %s would replace the list %s; no nodediff made!\n", diff_path, list);
  return true;
}

}  // namespace

// Checks the lists, makes the script through a work file, checks it by
// applying it, and only then gives it its name.
int make_nodediff(const ConfigInfo &settings, const char *old_list, const char *new_list,
                  const char *diff_path, bool force, MadeDiff *made) {
  MadeDiff figures{0, 0, 0, 0};
  bool to_stdout = strcmp(diff_path, "-") == 0;
  if (!to_stdout && (names_the_list(diff_path, old_list) || names_the_list(diff_path, new_list)))
    return kNoTempFile;
  if (!to_stdout && !force && plat_entry_kind(diff_path) != kEntryMissing) {
    plat_print("■ %s exists; no nodediff made (--force replaces it)!\n", diff_path);
    return kNoTempFile;
  }
  if (int bad = check_inputs(settings, old_list, new_list)) return bad;
  char work_dir[kTextSize] = "";
  char target[kTextSize];
  if (to_stdout) {
    temp_dir_for_stdout(work_dir, sizeof work_dir);
    if (!format_text(target, sizeof target, "%snodediff", work_dir)) return kNoTempFile;
  } else if (!plat_dir_part(diff_path, work_dir, sizeof work_dir) ||
             !copy_text(target, sizeof target, diff_path)) {
    plat_print("■ Name too long for a path (over 254 characters): %s\n", diff_path);
    return kNoTempFile;
  }
  PlatReplace r;
  if (!plat_replace_begin(&r, target, "wb")) {
    plat_print("■ Could not write the nodediff %s!\n", diff_path);
    print_reason(errno);
    return kNoTempFile;
  }
  int result = make_checked(settings, old_list, new_list, diff_path, work_dir, &r, &figures);
  if (result != kDiffApplied) return result;
  plat_print("■ Made the nodediff %s from %s to %s: %llu lines added, %llu deleted, "
             "%llu commands, %lld bytes.\n",
             to_stdout ? "(standard output)" : diff_path, old_list, new_list,
             static_cast<unsigned long long>(figures.added),
             static_cast<unsigned long long>(figures.deleted),
             static_cast<unsigned long long>(figures.commands), figures.bytes);
  if (made != nullptr) *made = figures;
  return kDiffApplied;
}

// Names the week's nodediff after the new list's day and makes it.
int make_week_nodediff(const ConfigInfo &settings, const char *old_list, const char *new_list,
                       int code) {
  if (settings.MakeNodeDiffTo[0] == '\0') return code;
  int16_t day = 0, year = 0;
  GetNLDay(new_list, day, year, settings.SharedFileTimeOut);
  char dir[kTextSize];
  size_t length = strlen(settings.MakeNodeDiffTo);
  bool ends = plat_is_separator(settings.MakeNodeDiffTo[length - 1]);
  char name[kTextSize];
  if (!format_text(dir, sizeof dir, "%s%s", settings.MakeNodeDiffTo, ends ? "" : "/") ||
      !make_day_name_in(name, sizeof name, dir, settings.NodeDiffName, day, day_form_of(new_list))) {
    print_day_name_too_long(dir, settings.NodeDiffName, day);
    return code == kExitOk ? kNoTempFile : code;
  }
  // With RenameWithMove the new list takes the old one's name: what it
  // was made from is gone.
  if (plat_same_file(old_list, new_list)) {
    plat_print("■ No nodediff made in %s: %s replaced the list installed before it!\n", dir,
               new_list);
    return code == kExitOk ? kNoTempFile : code;
  }
  int made = make_nodediff(settings, old_list, new_list, name, true, nullptr);
  return code == kExitOk ? made : code;
}
