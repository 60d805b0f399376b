#include "decompress.h"

#include <algorithm>
#include <string>
#include <vector>

#include "archiver_command.h"
#include "config_info.h"
#include "console.h"
#include "dirsearch.h"
#include "fs.h"
#include "identify.h"
#include "krvini.h"
#include "path.h"
#include "settings_file.h"
#include "shared_open.h"
#include "shell.h"
#include "text.h"

namespace {

// Writes directory + name + suffix into path (255 bytes); false, after a
// status line, when it does not fit.
bool join_path(char *path, const char *directory, const char *name,
               const char *suffix) {
  if (format_text(path, kTextSize, "%s%s%s", directory, name, suffix)) return true;
  plat_print("■ Name too long for a path (over 254 characters): %s%s%s\n",
             directory, name, suffix);
  return false;
}

// Brings the file found_name of directory into the temp directory: unpacked
// by its archiver's "Uncompress" command, or, when no archiver of it has
// one, copied under its found name. A template without "^s" or "^d" leaves
// the file alone. Nothing in the incoming directory is changed. False when
// the archiver failed.
bool bring_in(const char *directory, const char *found_name) {
  char path[kTextSize];
  if (!join_path(path, directory, found_name, "")) return true;
  char archiver[kTextSize];
  check_file_type(path, archiver);
  char decompress_command[kTextSize];
  CommandBuild built = kCommandNoTemplate;
  if (archiver[0] != '\0')
    built = archiver_command(archiver, "Uncompress", kSourceMark, path,
                             kDestinationMark, CI.TempDirectory, decompress_command);
  if (built == kCommandReady) {
    int status = plat_run_command(decompress_command);
    if (status != 0)
      plat_print("■ The archiver %s ended with status %d unpacking %s!\n", archiver,
                 status, path);
    return status == 0;
  }
  if (built != kCommandNoTemplate) return true;
  char copy[kTextSize];
  if (join_path(copy, CI.TempDirectory, found_name, "")) CopyFile(path, copy);
  return true;
}

// A file found in an incoming directory, with the time it last changed.
struct Arrived {
  long long mtime;
  std::string name;
};

// Brings in every file of directory named base with any extension, the
// oldest first: where an old archive and a newer file give the temp
// directory one name, what arrived last is what stays. False when an
// archiver failed.
bool bring_in_all(const char *directory, const char *base) {
  char pattern[kTextSize];
  if (!join_path(pattern, directory, base, ".*")) return true;
  std::vector<Arrived> arrived;
  PlatFind found;
  for (int more = plat_find_first(pattern, &found); more == 0;
       more = plat_find_next(&found)) {
    char path[kTextSize];
    if (join_path(path, directory, found.name, ""))
      arrived.push_back({plat_file_mtime(path), found.name});
  }
  std::sort(arrived.begin(), arrived.end(), [](const Arrived &a, const Arrived &b) {
    return a.mtime != b.mtime ? a.mtime < b.mtime : a.name < b.name;
  });
  bool all_in = true;
  for (const Arrived &a : arrived)
    if (!bring_in(directory, a.name.c_str())) all_in = false;
  return all_in;
}

}  // namespace

// Unpacks or copies the incoming lists, then the incoming nodediffs. When
// the settings file cannot be loaded no file is identified, so all are copied.
bool Decompress() {
  OpenConfigFile(settings_file());
  bool all_in = bring_in_all(CI.PathToLists, CI.NodeListName);
  // One directory and one base name for both: each file is brought in once.
  if (!plat_same_path(CI.PathToLists[0] ? CI.PathToLists : ".",
                      CI.PathToDiffs[0] ? CI.PathToDiffs : ".") ||
      !equal_nocase(CI.NodeListName, CI.NodeDiffName))
    all_in = bring_in_all(CI.PathToDiffs, CI.NodeDiffName) && all_in;
  CloseConfigFile();
  return all_in;
}
