/*
 * Tells edit command lines by their shape and puts week files in order of time, where the number
 * in the extension decides only between undated ones.
 */
#include "week_file.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "path.h"

namespace {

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

bool is_edit_command(const char *line) {
  if (line[0] != 'A' && line[0] != 'C' && line[0] != 'D') return false;
  const char *p = line + 1;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '+' || *p == '-') ++p;
  // The cast keeps a byte above 127 from reaching isdigit as a negative value, which is undefined.
  return isdigit(static_cast<unsigned char>(*p)) != 0;
}

int16_t extension_value(const char *path) {
  char name[kTextSize];
  if (!plat_file_part(path, name, sizeof name)) return 0;
  const char *dot = strrchr(name, '.');
  if (dot == nullptr) return 0;
  // Reading in base 10 makes 009 give 9; Z19 has no leading digit and gives 0.
  return static_cast<int16_t>(strtol(dot + 1, nullptr, 10));
}
