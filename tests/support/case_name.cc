#include "case_name.h"

#include <cctype>

// Keeps letters and digits, spells out '=' and ';' (the INI tests are
// about them) and turns each run of anything else into '_'.
std::string case_name(const std::string &text) {
  std::string name;
  for (unsigned char c : text) {
    const char *spelled = c == '=' ? "equals" : c == ';' ? "semicolon" : nullptr;
    if (spelled) {
      if (!name.empty() && name.back() != '_') name += '_';
      name += spelled;
    } else if (std::isalnum(c)) {
      name += static_cast<char>(c);
      continue;
    }
    if (!name.empty() && name.back() != '_') name += '_';
  }
  if (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "empty" : name;
}
