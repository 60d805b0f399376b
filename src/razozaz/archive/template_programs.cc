#include "template_programs.h"

#include <algorithm>

#include "program_search.h"
#include "template.h"
#include "text.h"

// Leaves out what names no program file of its own, and a program named
// again.
std::vector<std::string> template_programs(const char *command_template) {
  std::vector<std::string> words;
  plat_command_programs(kPlatShell, command_template, &words);
  std::vector<std::string> programs;
  for (const std::string &word : words)
    if (word.find(kSourceMark) == std::string::npos &&
        word.find(kDestinationMark) == std::string::npos &&
        word.find_first_of("%$") == std::string::npos &&
        !plat_shell_builtin(kPlatShell, word.c_str()) &&
        std::find(programs.begin(), programs.end(), word) == programs.end())
      programs.push_back(word);
  return programs;
}

// Looks each program up in order.
bool missing_program(const char *command_template, char *name, size_t size) {
  for (const std::string &program : template_programs(command_template))
    if (!plat_find_program(program.c_str())) return copy_text(name, size, program.c_str());
  return false;
}
