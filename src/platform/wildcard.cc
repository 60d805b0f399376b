#include <cstring>

#include "wildcard.h"
#include "text.h"

// Matches the pn bytes of pattern against the sn bytes of name, case-blind:
// '*' takes any run of characters and '?' any one; as on DOS, a '?' left
// over at the end also matches nothing.
static bool match_part(const char *pattern, size_t pn, const char *name, size_t sn) {
  size_t pi = 0;
  size_t si = 0;
  size_t star = 0;
  size_t mark = 0;
  bool have_star = false;
  while (si < sn) {
    if (pi < pn && pattern[pi] == '*') {
      have_star = true;
      star = pi++;
      mark = si;
    } else if (pi < pn && (pattern[pi] == '?' || lower_ascii(pattern[pi]) == lower_ascii(name[si]))) {
      ++pi;
      ++si;
    } else if (have_star) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < pn && (pattern[pi] == '*' || pattern[pi] == '?')) ++pi;
  return pi == pn;
}

// Tells whether name matches the DOS wildcard pattern: base name and
// extension, split at the last dot, are matched apart, and a pattern
// without a dot asks for a name without an extension.
bool plat_wildcard_match(const char *pattern, const char *name) {
  const char *pattern_dot = strrchr(pattern, '.');
  const char *name_dot = strrchr(name, '.');
  size_t pattern_base = pattern_dot ? static_cast<size_t>(pattern_dot - pattern) : strlen(pattern);
  size_t name_base = name_dot ? static_cast<size_t>(name_dot - name) : strlen(name);
  const char *pattern_ext = pattern_dot ? pattern_dot + 1 : "";
  const char *name_ext = name_dot ? name_dot + 1 : "";
  return match_part(pattern, pattern_base, name, name_base) &&
         match_part(pattern_ext, strlen(pattern_ext), name_ext, strlen(name_ext));
}
