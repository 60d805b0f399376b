#include "programs.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

// Looks for an executable file of that name in every directory of PATH.
bool have_program(const std::string &name) {
  const char *path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Appends word to the list after separator, unless the list holds it.
static void add_word(std::string *list, const std::string &word, const std::string &separator) {
  if ((separator + *list + separator).find(separator + word + separator) != std::string::npos)
    return;
  *list += (list->empty() ? "" : separator) + word;
}

// Lists the programs not on PATH and the packages that bring them.
std::string missing_programs(const std::vector<NeededProgram> &needed) {
  std::string programs, packages;
  for (const NeededProgram &n : needed) {
    if (have_program(n.program)) continue;
    add_word(&programs, n.program, ", ");
    add_word(&packages, n.package, " ");
  }
  if (programs.empty()) return "";
  return programs + " not installed: apt-get install " + packages;
}
