#include "path_key.h"

#include <cstring>
#include <string>
#include <vector>

#include "os.h"
#include "path.h"
#include "path_size.h"
#include "text.h"

namespace {

// The components of path after its root, with "." dropped and ".." taking
// away the one before; root gets what comes before the first component
// (a separator, or a drive and its separator).
std::vector<std::string> components(const char *path, std::string *root) {
  std::vector<std::string> parts;
  const char *p = path;
  root->clear();
  if (p[0] != '\0' && p[1] == ':') {
    root->assign(p, 2);
    p += 2;
  }
  if (plat_is_separator(*p)) *root += kPlatSeparator;
  while (*p != '\0') {
    while (plat_is_separator(*p)) ++p;
    const char *start = p;
    while (*p != '\0' && !plat_is_separator(*p)) ++p;
    std::string part(start, static_cast<size_t>(p - start));
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return parts;
}

// The absolute, normal form of path in the letters the disk gives it.
bool normal_path(const char *path, std::string *out) {
  char absolute[kPlatPathSize];
  char resolved[kPlatPathSize];
  if (!plat_absolute_path(path[0] != '\0' ? path : ".", absolute, sizeof absolute)) return false;
  std::string root;
  std::vector<std::string> parts = components(absolute, &root);
  std::string joined = root;
  for (size_t i = 0; i < parts.size(); ++i) joined += (i == 0 ? "" : std::string(1, kPlatSeparator)) + parts[i];
  if (!plat_resolve(joined.c_str(), resolved, sizeof resolved)) return false;
  *out = resolved;
  return true;
}

// Tells whether two texts are one, case-blind where names are.
bool same_text(const std::string &a, const std::string &b) {
  return kPlatFindsNamesCaseBlind ? equal_nocase(a.c_str(), b.c_str()) : a == b;
}

}  // namespace

bool plat_path_key(const char *path, const char *base, char *out, size_t size) {
  std::string full;
  std::string dir;
  if (!normal_path(path, &full) || !normal_path(base, &dir)) return false;
  if (dir.empty() || !plat_is_separator(dir.back())) dir += kPlatSeparator;
  std::string key = full;
  if (full.size() > dir.size() && same_text(full.substr(0, dir.size()), dir)) {
    key = full.substr(dir.size());
    for (char &c : key)
      if (plat_is_separator(c)) c = '/';
  }
  return copy_text(out, size, key.c_str());
}

bool plat_same_key(const char *a, const char *b) {
  return kPlatFindsNamesCaseBlind ? equal_nocase(a, b) : strcmp(a, b) == 0;
}
