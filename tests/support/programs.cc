#include "programs.h"

#include "program_search.h"

// Looks for the program as the command interpreter would.
bool have_program(const std::string &name) { return plat_find_program(name.c_str()); }

// The file the command interpreter would run for the name.
std::string program_file(const std::string &name) {
  char found[4096];
  return plat_find_program(name.c_str(), found, sizeof found) ? found : "";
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
#if defined(_WIN32)
  return programs + " not found on PATH (" + packages +
         "); .ci/run puts 7za.exe into build/tools/win64, on wine's PATH";
#else
  return programs + " not installed: apt-get install " + packages;
#endif
}
