#include "list_check.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "nodelist_fixture.h"
#include "scratch.h"
#include "text.h"

// Reads the CRC field of the first line and compares it with the CRC of
// the rest; a list without a first line or a field is not complete.
bool list_is_complete(const std::string &bytes) {
  size_t lf = bytes.find('\n');
  if (lf == std::string::npos) return false;
  std::string first = bytes.substr(0, lf);
  size_t field = first.find(" : ");
  if (field == std::string::npos) return false;
  size_t p = field + 3;
  if (p >= first.size() || !isdigit(static_cast<unsigned char>(first[p]))) return false;
  uint32_t embedded = 0;
  for (; p < first.size() && isdigit(static_cast<unsigned char>(first[p])); ++p)
    embedded = (embedded * 10 + static_cast<uint32_t>(first[p] - '0')) & 0xFFFF;
  return embedded == crc_after_first_line(bytes);
}

// Compares the base case-blind, then wants one to three digits.
bool is_day_numbered(const std::string &name, const std::string &base) {
  if (name.size() < base.size() + 2 || name[base.size()] != '.') return false;
  if (!equal_nocase(name.substr(0, base.size()).c_str(), base.c_str())) return false;
  std::string ext = name.substr(base.size() + 1);
  return ext.size() <= 3 &&
         std::all_of(ext.begin(), ext.end(), [](char c) { return isdigit(static_cast<unsigned char>(c)); });
}

// Reads each file under a real name and checks its CRC.
std::vector<std::string> damaged_lists(const std::string &dir, const std::string &base,
                                       bool every_visible) {
  std::vector<std::string> damaged;
  for (const std::string &name : names_in(dir)) {
    bool real = is_day_numbered(name, base) || (every_visible && name[0] != '.');
    if (!real) continue;
    std::string bytes = read_file(dir + "/" + name);
    if (!list_is_complete(bytes))
      damaged.push_back(name + " (" + std::to_string(bytes.size()) + " bytes)");
  }
  return damaged;
}
