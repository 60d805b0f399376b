#include "program_search.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "disk.h"
#include "path.h"
#include "path_size.h"
#include "text.h"

namespace {

// Tells whether c ends an unquoted first word.
bool ends_word(char c) { return c == '\0' || strchr(" \t&|<>;()", c) != nullptr; }

// Tells whether a regular file of exactly that name exists.
bool regular_file(const char *path) {
  PlatFileInfo info;
  return plat_disk.path_info(path, true, &info) == 0 && info.is_regular;
}

// Tells whether name holds a directory part, so that no search applies.
bool has_directory(PlatShellKind shell, const char *name) {
  return strchr(name, '/') != nullptr ||
         (shell == kShellCmd && (strchr(name, '\\') != nullptr || strchr(name, ':') != nullptr));
}

// Tells whether the last part of name has an extension.
bool has_extension(const char *name) {
  const char *last = name;
  for (const char *p = name; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') last = p + 1;
  return strchr(last, '.') != nullptr;
}

// Tells whether the program is at path, and writes the file it is into
// found (when not null): path as it stands, and on cmd.exe, for a name
// without extension, with each extension of the list.
bool found_at(PlatShellKind shell, const char *path, const char *extensions, char *found,
              size_t size) {
  if (shell != kShellCmd || has_extension(path)) {
    if (!regular_file(path)) return false;
    return found == nullptr || copy_text(found, size, path);
  }
  const char *ext = extensions != nullptr && extensions[0] != '\0' ? extensions
                                                                   : ".COM;.EXE;.BAT;.CMD";
  while (*ext != '\0') {
    size_t n = strcspn(ext, ";");
    char candidate[kPlatPathSize];
    if (n > 0 && format_text(candidate, sizeof candidate, "%s%.*s", path, static_cast<int>(n),
                             ext) &&
        regular_file(candidate))
      return found == nullptr || copy_text(found, size, candidate);
    ext += n + (ext[n] == ';' ? 1 : 0);
  }
  return false;
}

// Tells whether c is a blank between words.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Skips blanks, and on cmd.exe the '@' that keeps a command from being echoed.
const char *command_start(PlatShellKind shell, const char *p) {
  while (is_blank(*p)) ++p;
  if (shell == kShellCmd && *p == '@') ++p;
  return p;
}

// Reads the word at p, after blanks, into *word as the interpreter takes
// it: /bin/sh takes off single quotes (whose text is literal), double
// quotes (inside which a backslash escapes $ ` " and itself) and the
// backslash before a character; cmd.exe takes off double quotes. A word
// ends at an unquoted blank, a character that parts commands or redirects,
// or the end. The position after the word.
const char *read_word(PlatShellKind shell, const char *p, std::string *word) {
  word->clear();
  while (is_blank(*p)) ++p;
  while (!ends_word(*p)) {
    char c = *p++;
    if (c == '"' || (shell == kShellPosix && c == '\'')) {
      for (; *p != '\0' && *p != c; ++p) {
        if (shell == kShellPosix && c == '"' && *p == '\\' && p[1] != '\0' &&
            strchr("$`\"\\", p[1]) != nullptr)
          ++p;
        *word += *p;
      }
      if (*p == c) ++p;
    } else if (shell == kShellPosix && c == '\\' && *p != '\0') {
      *word += *p++;
    } else {
      *word += c;
    }
  }
  return p;
}

// Tells whether word sets a variable for the command after it, as /bin/sh
// reads NAME=value.
bool is_assignment(const std::string &word) {
  size_t eq = word.find('=');
  if (eq == 0 || eq == std::string::npos) return false;
  for (size_t i = 0; i < eq; ++i) {
    char c = word[i];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// The last part of a program's name, without a directory.
const char *base_name(const std::string &program) {
  const char *name = program.c_str();
  for (const char *p = name; *p != '\0'; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

// Tells whether the program is a POSIX shell, which "-c" gives a script.
bool is_posix_shell(const std::string &program) {
  for (const char *shell : {"sh", "bash", "dash", "ksh", "zsh", "sh.exe", "bash.exe"})
    if (equal_nocase(base_name(program), shell)) return true;
  return false;
}

// Tells whether the program is cmd.exe, which "/c" gives a command line.
bool is_cmd(const std::string &program) {
  return equal_nocase(base_name(program), "cmd") || equal_nocase(base_name(program), "cmd.exe");
}

// Finds where the command that starts at command ends: its first unquoted
// separator of commands or, on cmd.exe, the word "do" of a "for"; with
// *next, the start of the command after it (null when there is none).
const char *command_end(PlatShellKind shell, const char *command, const char **next) {
  const char *separators = shell == kShellCmd ? "&|(" : "&|(;";
  char quote = '\0';
  const char *p = command;
  for (; *p != '\0'; ++p) {
    if (quote != '\0') {
      if (*p == quote) quote = '\0';
      continue;
    }
    if (*p == '"' || (shell != kShellCmd && *p == '\'')) {
      quote = *p;
      continue;
    }
    bool word_start = p == command || is_blank(*(p - 1));
    if (shell == kShellCmd && word_start && (p[0] == 'd' || p[0] == 'D') &&
        (p[1] == 'o' || p[1] == 'O') && (is_blank(p[2]) || p[2] == '(')) {
      *next = p + 2;
      return p;
    }
    if (strchr(separators, *p) != nullptr) {
      const char *after = p;
      while (after[1] != '\0' && strchr(separators, after[1]) != nullptr) ++after;
      *next = after + 1;
      return p;
    }
  }
  *next = nullptr;
  return p;
}

// Adds the program words of every command of command (below).
void add_programs(PlatShellKind shell, const char *command, std::vector<std::string> *programs);

// Adds the programs of the script that a POSIX shell's "-c" gives, when
// the words at p, its options, give one.
void add_script(const char *p, std::vector<std::string> *programs) {
  std::string option;
  for (;;) {
    p = read_word(kShellPosix, p, &option);
    if (option.size() < 2 || (option[0] != '-' && option[0] != '+') || option == "--") return;
    if (option[0] == '-' && option.find('c') != std::string::npos) break;
  }
  std::string script;
  read_word(kShellPosix, p, &script);
  add_programs(kShellPosix, script.c_str(), programs);
}

// Adds the programs of the command line that cmd.exe's "/c" (or "/k")
// gives, when the words from p to end, its options, give one; a line in
// double quotes as a whole is taken without them.
void add_cmd_line(const char *p, const char *end, std::vector<std::string> *programs) {
  std::string option;
  for (;;) {
    const char *after = read_word(kShellCmd, p, &option);
    if (after > end || option.size() < 2 || option[0] != '/') return;
    p = after;
    if (equal_nocase(option.c_str(), "/c") || equal_nocase(option.c_str(), "/k")) break;
  }
  while (is_blank(*p)) ++p;
  const char *last = end;
  while (last > p && is_blank(*(last - 1))) --last;
  if (last - p >= 2 && *p == '"' && *(last - 1) == '"') {
    ++p;
    --last;
  }
  add_programs(kShellCmd, std::string(p, last).c_str(), programs);
}

// Adds the program word of the command at command, which ends at end.
void add_command(PlatShellKind shell, const char *command, const char *end,
                 std::vector<std::string> *programs) {
  std::string word;
  const char *after = read_word(shell, command_start(shell, command), &word);
  if (shell == kShellPosix) {
    // Assignments before a command need a blank after them; "s=$(x)"
    // alone runs only what its parentheses hold, a command of its own.
    while (is_assignment(word) && is_blank(*after))
      after = read_word(shell, after, &word);
    if (is_assignment(word)) return;
    while (word == "exec" || word == "command") {
      after = read_word(shell, after, &word);
      while (word.size() > 1 && word[0] == '-') after = read_word(shell, after, &word);
    }
  }
  if (word.empty()) return;
  programs->push_back(word);
  if (is_posix_shell(word)) add_script(after, programs);
  if (is_cmd(word)) add_cmd_line(after, end, programs);
}

// Adds the program words of every command of command.
void add_programs(PlatShellKind shell, const char *command, std::vector<std::string> *programs) {
  const char *next = nullptr;
  for (const char *c = command; c != nullptr; c = next) {
    const char *end = command_end(shell, c, &next);
    add_command(shell, c, end, programs);
  }
}

}  // namespace

// Takes the first word of command, its quotes taken off.
bool plat_command_program(PlatShellKind shell, const char *command, char *out, size_t size) {
  std::string word;
  read_word(shell, command_start(shell, command), &word);
  if (word.empty() || word.size() >= size) return false;
  memcpy(out, word.c_str(), word.size() + 1);
  return true;
}

// The start of the command after the first separator, or "do".
const char *plat_next_command(PlatShellKind shell, const char *command) {
  const char *next = nullptr;
  command_end(shell, command, &next);
  return next;
}

// Gathers the program words of the commands and of the scripts they give
// an interpreter.
void plat_command_programs(PlatShellKind shell, const char *command,
                           std::vector<std::string> *programs) {
  programs->clear();
  add_programs(shell, command, programs);
}

// The commands each interpreter runs without a program file.
bool plat_shell_builtin(PlatShellKind shell, const char *name) {
  static const char *const kCmd[] = {"assoc", "call", "cd", "chdir", "cls", "copy", "del",
                                     "dir", "echo", "erase", "exit", "for", "if", "md",
                                     "mkdir", "move", "popd", "pushd", "rd", "rem", "ren",
                                     "rename", "rmdir", "set", "start", "type", "ver"};
  static const char *const kPosix[] = {":",    ".",    "[",    "cd",    "command", "echo",
                                       "eval", "exec", "exit", "export", "false",  "for",
                                       "if",   "printf", "read", "set",  "test",   "true",
                                       "umask"};
  if (shell == kShellCmd) {
    for (const char *b : kCmd)
      if (equal_nocase(b, name)) return true;
    return false;
  }
  for (const char *b : kPosix)
    if (strcmp(b, name) == 0) return true;
  return false;
}

// Looks for name as given, or in the current directory (cmd.exe) and the
// directories of the PATH list.
bool plat_find_program_in(PlatShellKind shell, const char *name, const char *path_list,
                          const char *extensions, char *found, size_t size) {
  if (name[0] == '\0') return false;
  if (has_directory(shell, name)) return found_at(shell, name, extensions, found, size);
  if (shell == kShellCmd && found_at(shell, name, extensions, found, size)) return true;
  if (path_list == nullptr) return false;
  const char separator = shell == kShellCmd ? ';' : ':';
  // Every entry counts, the empty ones too: before the first separator,
  // between two, and after the last.
  for (const char *dir = path_list;; ++dir) {
    size_t n = strcspn(dir, shell == kShellCmd ? ";" : ":");
    char candidate[kPlatPathSize];
    bool ends_with_separator = n > 0 && (dir[n - 1] == '/' || dir[n - 1] == '\\');
    if (n == 0 ? found_at(shell, name, extensions, found, size)
               : format_text(candidate, sizeof candidate, "%.*s%s%s", static_cast<int>(n), dir,
                             ends_with_separator ? "" : (shell == kShellCmd ? "\\" : "/"),
                             name) &&
                     found_at(shell, candidate, extensions, found, size))
      return true;
    dir += n;
    if (*dir != separator) return false;
  }
}

// Finds name for the interpreter here.
bool plat_find_program(const char *name, char *found, size_t size) {
  if (plat_shell_builtin(kPlatShell, name)) return found == nullptr || copy_text(found, size, name);
  return plat_find_program_in(kPlatShell, name, getenv("PATH"), getenv("PATHEXT"), found, size);
}

// Puts each folder, when it can stand in the list, before PATH; where PATH
// is not set, before the directories /bin/sh then searches.
void plat_search_programs_beside(const char *settings_path) {
  const char separator = kPlatShell == kShellCmd ? ';' : ':';
  char settings[kPlatPathSize];
  char settings_dir[kPlatPathSize];
  char self[kPlatPathSize];
  char self_dir[kPlatPathSize];
  std::string list;
  if (plat_absolute_path(settings_path, settings, sizeof settings) &&
      plat_dir_part(settings, settings_dir, sizeof settings_dir) &&
      strchr(settings_dir, separator) == nullptr)
    list += std::string(settings_dir) + separator;
  if (plat_os_program_file(self, sizeof self) && plat_dir_part(self, self_dir, sizeof self_dir) &&
      strchr(self_dir, separator) == nullptr)
    list += std::string(self_dir) + separator;
  const char *path = getenv("PATH");
  list += path != nullptr ? path : (kPlatShell == kShellCmd ? "" : "/usr/local/bin:/usr/bin:/bin");
  // Only memory running out keeps PATH as it was, and the search with it.
  plat_os_set_env("PATH", list.c_str());
}
