#include "week_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "dirsearch.h"
#include "file.h"
#include "file_owner.h"
#include "line_read.h"
#include "nlnames.h"
#include "path.h"
#include "shared_open.h"
#include "text.h"

namespace {

// Tells whether a line is an edit command: "A", "C" or "D", then, after
// blanks and one sign, a digit. No line of a node list looks so.
bool is_command(const char *line) {
  if (line[0] != 'A' && line[0] != 'C' && line[0] != 'D') return false;
  const char *p = line + 1;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+' || *p == '-') ++p;
  return isdigit(static_cast<unsigned char>(*p)) != 0;
}

// Reads the number that a name carries as its extension (the text after
// its last dot); an extension without leading digits, or none, is 0.
int16_t extension_value(const char *path) {
  char name[kTextSize];
  if (!plat_file_part(path, name, sizeof name)) return 0;
  const char *dot = strrchr(name, '.');
  if (dot == nullptr) return 0;
  return static_cast<int16_t>(strtol(dot + 1, nullptr, 10));
}

// Orders two numbers: <0, 0 or >0.
int order(int a, int b) { return (a > b) - (a < b); }

}  // namespace

// Dated files are newer than undated ones; the rest goes by the numbers.
int compare_dates(const ListDate &a, const ListDate &b) {
  if (a.dated != b.dated) return a.dated ? 1 : -1;
  if (!a.dated) return order(a.ext_value, b.ext_value);
  if (a.year != b.year) return order(a.year, b.year);
  return order(a.day, b.day);
}

// Reads the first line for the date and the start of the second for the
// kind; a file with no second line, or none at all, is a list.
bool read_week_file(const char *path, WeekFile *file) {
  file->readable = false;
  file->date = ListDate{false, 0, 0, extension_value(path)};
  if (!copy_text(file->path, sizeof file->path, path)) return false;
  PlatReader f(open_shared(path, "rt"));
  if (!f) return false;
  file->readable = true;
  char line[kFirstLineBuffer];
  size_t length = 0;
  FirstLine first = read_first_line(f.get(), line, &length);
  char second[kTextSize] = "";
  if (first == kFirstLineRead && plat_gets(f.get(), second, sizeof second) == nullptr)
    second[0] = '\0';
  f.reset();
  file->kind = first == kFirstLineRead && is_command(second) ? kWeekDiff : kWeekList;
  int16_t day = 0;
  int16_t year = 0;
  if (first == kFirstLineRead && parse_nl_day(line, day, year) == 0)
    file->date = ListDate{true, year, day, file->date.ext_value};
  return true;
}

// Searches the directory, reads each match and keeps those of the kind.
bool find_week_files(const char *dir, const char *base, WeekFileKind kind,
                     std::vector<WeekFile> *files) {
  files->clear();
  char pattern[kTextSize];
  if (!format_text(pattern, sizeof pattern, "%s%s.*", dir, base)) return false;
  PlatFind found;
  for (int more = plat_find_first(pattern, &found); more == 0;
       more = plat_find_next(&found)) {
    if (equal_nocase(found.name, kKeptOutputName)) continue;
    char path[kTextSize];
    WeekFile file;
    if (!format_text(path, sizeof path, "%s%s", dir, found.name)) continue;
    if (!read_week_file(path, &file)) file.kind = kind;
    if (file.path[0] != '\0' && file.kind == kind) files->push_back(file);
  }
  std::sort(files->begin(), files->end(), [](const WeekFile &a, const WeekFile &b) {
    return strcmp(a.path, b.path) < 0;
  });
  return true;
}

// Opens the file and reads its first line.
bool read_first_line_of(const char *path, char *line, size_t *length) {
  PlatReader f(open_shared(path, "rt"));
  return f && read_first_line(f.get(), line, length) == kFirstLineRead;
}

// Reads the file's first line and compares it.
bool first_line_is(const char *path, const char *line, size_t length) {
  char own[kFirstLineBuffer];
  size_t own_length = 0;
  return read_first_line_of(path, own, &own_length) && own_length == length &&
         memcmp(own, line, length) == 0;
}

// A diff carries the date and, as its first line, the first line of its list.
bool made_for(const WeekFile &diff, const ListDate &date, const char *first_line,
              size_t length) {
  return compare_dates(diff.date, date) == 0 && first_line_is(diff.path, first_line, length);
}
