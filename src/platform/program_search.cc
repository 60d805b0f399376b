#include "program_search.h"

#include <cstdlib>
#include <cstring>
#include <string>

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

}  // namespace

// Takes the quoted or plain first word of command.
bool plat_command_program(PlatShellKind shell, const char *command, char *out, size_t size) {
  const char *p = command;
  while (*p == ' ' || *p == '\t') ++p;
  if (shell == kShellCmd && *p == '@') ++p;
  size_t n;
  if (*p == '"' || (shell != kShellCmd && *p == '\'')) {
    const char *close = strchr(p + 1, *p);
    ++p;
    n = close != nullptr ? static_cast<size_t>(close - p) : strlen(p);
  } else {
    n = 0;
    while (!ends_word(p[n])) ++n;
  }
  if (n == 0 || n >= size) return false;
  memcpy(out, p, n);
  out[n] = '\0';
  return true;
}

// Scans for the first unquoted separator of commands, or "do".
const char *plat_next_command(PlatShellKind shell, const char *command) {
  const char *separators = shell == kShellCmd ? "&|(" : "&|(;";
  char quote = '\0';
  for (const char *p = command; *p != '\0'; ++p) {
    if (quote != '\0') {
      if (*p == quote) quote = '\0';
      continue;
    }
    if (*p == '"' || (shell != kShellCmd && *p == '\'')) {
      quote = *p;
      continue;
    }
    bool word_start = p == command || *(p - 1) == ' ' || *(p - 1) == '\t';
    if (shell == kShellCmd && word_start && (p[0] == 'd' || p[0] == 'D') &&
        (p[1] == 'o' || p[1] == 'O') && (p[2] == ' ' || p[2] == '\t' || p[2] == '('))
      return p + 2;
    if (strchr(separators, *p) != nullptr) {
      while (p[1] != '\0' && strchr(separators, p[1]) != nullptr) ++p;
      return p + 1;
    }
  }
  return nullptr;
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
