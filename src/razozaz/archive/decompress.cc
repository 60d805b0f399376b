#include "decompress.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "archiver_command.h"
#include "console.h"
#include "content_hash.h"
#include "dirsearch.h"
#include "fs.h"
#include "identify.h"
#include "path.h"
#include "path_key.h"
#include "scratch_dir.h"
#include "setup_lock.h"
#include "shared_open.h"
#include "text.h"
#include "wildcard.h"

namespace {

// Writes directory + name + suffix into path (255 bytes); false, after a
// status line, when it does not fit.
bool join_path(char *path, const char *directory, const char *name, const char *suffix) {
  if (format_text(path, kTextSize, "%s%s%s", directory, name, suffix)) return true;
  plat_print("■ Name too long for a path (over 254 characters): %s%s%s\n",
             directory, name, suffix);
  return false;
}

// What the stage works with: the installed list, the private directory
// the archivers unpack into, and where failures go.
struct Unpack {
  const ConfigInfo *settings;
  const char *installed;
  std::vector<UnpackFailure> *failures;
  std::vector<Arrival> *arrivals;
  char scratch[kTextSize];  // empty until it is made
  bool failed;              // the file being brought in did not come in
  FailureCause cause;       // and why, as far as the plan acts on it
};

// Notes that the incoming file at path did not come in, and why;
// not_written tells that the temp directory could not take it.
void fail(Unpack *u, const char *path, const FailureCause &cause, bool not_written = false) {
  u->failed = true;
  u->cause = cause;
  if (u->failures == nullptr) return;
  UnpackFailure f;
  copy_text(f.incoming, sizeof f.incoming, path);
  f.not_written = not_written;
  f.cause = cause;
  u->failures->push_back(f);
}

// The cause of a failure that the plan counts as any other.
constexpr FailureCause kPlainFailure = {kReadable, 0, {false, ""}};

// Tells whether name is that of a list or a nodediff of the configured
// base names, the only files the stage brings into the temp directory.
bool named_as_week_file(const ConfigInfo &settings, const char *name) {
  char list_pattern[kTextSize];
  char diff_pattern[kTextSize];
  return (format_text(list_pattern, sizeof list_pattern, "%s.*", settings.NodeListName) &&
          plat_wildcard_match(list_pattern, name)) ||
         (format_text(diff_pattern, sizeof diff_pattern, "%s.*", settings.NodeDiffName) &&
          plat_wildcard_match(diff_pattern, name));
}

// Why a file may not go to target in the temp directory, or null when it
// may: it would replace the settings file, the installed list, the lock
// file (a second run could then take the setup) or the record.
const char *target_refused(const Unpack &u, const char *target) {
  char name[kTextSize];
  if (plat_file_part(target, name, sizeof name)) {
    if (equal_nocase(name, kPlatLockName)) return "it would replace the lock file";
    if (equal_nocase(name, kRecordName)) return "it would replace the record of the setup";
    if (equal_nocase(name, kKeptBaseName))
      return "it would replace the list kept for the hub's nodediff";
  }
  if (plat_same_path(target, u.settings->SettingsFile)) return "it would replace the settings file";
  if (u.installed[0] != '\0' && plat_same_path(target, u.installed))
    return "it would replace the installed list";
  return nullptr;
}

// Notes that name came into the temp directory from the incoming file.
void arrived(const Unpack &u, const char *name, const char *incoming) {
  if (u.arrivals == nullptr) return;
  Arrival a;
  if (copy_text(a.name, sizeof a.name, name) && copy_text(a.incoming, sizeof a.incoming, incoming))
    u.arrivals->push_back(a);
}

// Moves one entry the archiver left in the scratch directory into the
// temp directory, if it is a regular file named as a list or nodediff
// and replaces neither the settings file nor the installed list; else
// names it as left out. True when it was moved.
bool take_member(const Unpack &u, const char *name, const char *incoming) {
  char member[kTextSize];
  char target[kTextSize];
  if (!join_path(member, u.scratch, name, "") ||
      !join_path(target, u.settings->TempDirectory, name, ""))
    return false;
  const char *refused = nullptr;
  if (plat_entry_kind(member) != kEntryRegular)
    refused = "it is not a regular file";
  else if (!named_as_week_file(*u.settings, name))
    refused = "it is named as no list or nodediff";
  else
    refused = target_refused(u, target);
  if (refused == nullptr && plat_rename(member, target) == 0) {
    arrived(u, name, incoming);
    return true;
  }
  int reason = errno;
  plat_print("■ %s from %s is left out: %s.\n", name, incoming,
             refused != nullptr ? refused : "it cannot be moved into the temp directory");
  if (refused == nullptr) print_reason(reason);
  return false;
}

// Moves what the archiver left in the scratch directory into the temp
// directory; the number of files moved.
int take_members(const Unpack &u, const char *incoming) {
  char pattern[kTextSize];
  if (!join_path(pattern, u.scratch, "*.*", "")) return 0;
  std::vector<std::string> names;
  PlatFind found;
  for (int more = plat_find_first_entry(pattern, &found); more == 0;
       more = plat_find_next(&found))
    names.push_back(found.name);
  int taken = 0;
  for (const std::string &name : names)
    if (take_member(u, name.c_str(), incoming)) ++taken;
  return taken;
}

// Makes the scratch directory afresh, so that each archive is unpacked
// into an empty one; false, after a status line, when it cannot be made.
bool fresh_scratch(Unpack *u, const char *path) {
  if (plat_make_scratch_dir(u->settings->TempDirectory, "unpack", u->scratch, sizeof u->scratch))
    return true;
  int reason = errno;
  plat_print("■ No scratch directory can be made in the temp directory %s; %s is not "
             "unpacked!\n", u->settings->TempDirectory[0] != '\0' ? u->settings->TempDirectory : ".", path);
  print_reason(reason);
  u->scratch[0] = '\0';
  return false;
}

// Unpacks the archive at path with the command line into the scratch
// directory and takes the lists and nodediffs from it.
void unpack(Unpack *u, const ArchiverDefinition &archiver, const char *line, const char *path) {
  FailureCause cause = kPlainFailure;
  if (!run_archiver(*u->settings, archiver.name, archiver.Uncompress, line, "unpacking", path, "",
                    &cause.program)) {
    fail(u, path, cause);
    return;
  }
  if (take_members(*u, path) > 0) return;
  plat_print("■ The archiver %s left no list or nodediff unpacking %s!\n", archiver.name, path);
  fail(u, path, kPlainFailure);
}

// Copies the plain file at path into the temp directory under its found
// name, unless that would replace the settings file or the installed list.
void copy_in(Unpack *u, const char *path, const char *found_name) {
  char copy[kTextSize];
  if (!join_path(copy, u->settings->TempDirectory, found_name, "")) return;
  // A file that arrives in the temp directory itself is there already.
  if (plat_same_path(path, copy)) {
    arrived(*u, found_name, path);
    return;
  }
  const char *refused = target_refused(*u, copy);
  if (refused != nullptr) {
    plat_print("■ %s is left out: %s.\n", path, refused);
    return;
  }
  if (CopyFile(path, copy, u->settings->SharedFileTimeOut) == kCopyMade) {
    arrived(*u, found_name, path);
    return;
  }
  int reason = errno;
  plat_print("■ Could not copy %s to %s!\n", path, copy);
  print_reason(reason);
  // A file that can still be read was not the cause: the temp directory was.
  fail(u, path, kPlainFailure, plat_access(path, kAccessRead) == kAccessOk);
}

// Tells whether the file at path, a list when as_list, may be read; names
// it with the system's reason, as a failure, when it may not. One that
// another program holds is left to the wait of the opens that follow.
bool readable(Unpack *u, const char *path, bool as_list) {
  if (plat_access(path, kAccessRead) != kAccessRefused) return true;
  FailureCause cause = kPlainFailure;
  cause.unreadable = as_list ? kUnreadableList : kUnreadableDiff;
  cause.reason = errno;
  plat_print("■ Could not read the %s %s!\n", as_list ? "nodelist" : "nodediff", path);
  print_reason(cause.reason);
  fail(u, path, cause);
  return false;
}

// Brings the incoming file at path, found as a list when as_list, into the
// temp directory: unpacked by its archiver's "Uncompress" command, or,
// when no archiver of it has one, copied under its found name. A command
// that cannot be run (too long once the paths are in, or with a value it
// cannot take) is an unpacking that failed. Nothing in the incoming
// directory is changed.
void bring_in(Unpack *u, const char *path, const char *found_name, bool as_list) {
  PlatEntryKind kind = plat_entry_kind(path);
  if (kind != kEntryRegular) {
    plat_print("■ %s is %s, not a file; it is passed over.\n", path,
               kind == kEntryLink ? "a link" : "a pipe, a device or a directory");
    return;
  }
  if (!readable(u, path, as_list)) return;
  const ArchiverDefinition *archiver = check_file_type(*u->settings, path);
  if (archiver == nullptr) {
    copy_in(u, path, found_name);
    return;
  }
  if (!fresh_scratch(u, path)) {
    fail(u, path, kPlainFailure);
    return;
  }
  char line[kPlatCommandSize];
  CommandBuild built = archiver_command(archiver->name, "Uncompress", archiver->Uncompress,
                                        kSourceMark, path, kDestinationMark, u->scratch, line);
  if (built == kCommandReady) {
    unpack(u, *archiver, line, path);
  } else if (built == kCommandNoTemplate) {
    copy_in(u, path, found_name);
  } else {
    plat_print("■ The archiver %s was not run unpacking %s!\n", archiver->name, path);
    fail(u, path, kPlainFailure);
  }
}

// A file found in an incoming directory, with the time it last changed.
struct Arrived {
  long long mtime;
  std::string path;
  std::string name;
  std::string key;
  bool as_list;  // found by the lists' base name
};

// The size of the file at path, or -1 when it cannot be read.
long long size_of(const char *path) {
  PlatFile *f = plat_open(path, "rbn");
  if (f == nullptr) return -1;
  long long size = plat_size(f);
  plat_close(f);
  return size;
}

// Tells whether known holds the file as it is now: its size and time.
// Tells whether known holds the file as it is now: its size and time, or
// its size and bytes, when only its time changed (*touched then).
bool unchanged(const std::vector<KnownIncoming> *known, const Arrived &a, long long size,
               bool *touched) {
  *touched = false;
  if (known == nullptr || size < 0) return false;
  for (const KnownIncoming &k : *known) {
    if (!plat_same_key(k.key.c_str(), a.key.c_str()) || k.size != size) continue;
    if (k.mtime == a.mtime) return true;
    uint64_t hash = 0;
    *touched = hash_file(a.path.c_str(), &hash) && hash == k.hash;
    return *touched;
  }
  return false;
}

// Adds every entry of directory named base with any extension to arrived,
// as lists when as_list; when arrived holds entries of the same directory,
// only those it lacks, so that a directory and base name given for both
// lists and nodediffs gives each file once. Entries of one directory are
// told apart by name alone: comparing every pair of files would open each
// file once per other file.
void find_arrived(const char *directory, const char *base, bool same_directory, bool as_list,
                  std::vector<Arrived> *arrived) {
  char pattern[kTextSize];
  if (!join_path(pattern, directory, base, ".*")) return;
  PlatFind found;
  for (int more = plat_find_first_entry(pattern, &found); more == 0;
       more = plat_find_next(&found)) {
    char path[kTextSize];
    if (!join_path(path, directory, found.name, "")) continue;
    bool known = same_directory && std::any_of(arrived->begin(), arrived->end(), [&](const Arrived &a) {
                   return a.name == found.name;
                 });
    if (!known) arrived->push_back({plat_file_mtime(path), path, found.name, "", as_list});
  }
}

// Every incoming file of both base names, the files that changed longest
// ago first, each with its key: incoming files are known by their one
// name, whatever way the settings file was named.
std::vector<Arrived> incoming_files(const ConfigInfo &settings) {
  std::vector<Arrived> arrived;
  find_arrived(settings.PathToLists, settings.NodeListName, false, true, &arrived);
  find_arrived(settings.PathToDiffs, settings.NodeDiffName,
               plat_same_directory(settings.PathToLists, settings.PathToDiffs), false, &arrived);
  std::stable_sort(arrived.begin(), arrived.end(), [](const Arrived &a, const Arrived &b) {
    return a.mtime != b.mtime ? a.mtime < b.mtime : a.name < b.name;
  });
  char base[kTextSize];
  char key[kTextSize];
  if (!plat_dir_part(settings.SettingsFile, base, sizeof base)) base[0] = '\0';
  for (Arrived &a : arrived)
    a.key = plat_path_key(a.path.c_str(), base, key, sizeof key) ? key : a.path;
  return arrived;
}

}  // namespace

std::vector<IncomingSeen> find_incoming(const ConfigInfo &settings) {
  std::vector<IncomingSeen> found;
  for (const Arrived &a : incoming_files(settings))
    found.push_back({a.path, a.key, size_of(a.path.c_str()), a.mtime, false, false, false,
                     kPlainFailure});
  return found;
}

// Brings in every incoming list and nodediff that is new or changed, the
// files that changed longest ago first: where an old archive and a newer
// file give the temp directory one name, what arrived last is what stays.
void Decompress(const ConfigInfo &settings, const char *installed, std::vector<UnpackFailure> *failures,
                std::vector<Arrival> *arrivals, const std::vector<KnownIncoming> *known,
                std::vector<IncomingSeen> *seen) {
  Unpack u = {&settings, installed, failures, arrivals, "", false, kPlainFailure};
  for (const Arrived &a : incoming_files(settings)) {
    long long size = size_of(a.path.c_str());
    bool touched = false;
    bool bring = !unchanged(known, a, size, &touched);
    if (touched) plat_print("■ %s is unchanged: its time changed, its bytes did not.\n", a.path.c_str());
    u.failed = false;
    u.cause = kPlainFailure;
    if (bring) bring_in(&u, a.path.c_str(), a.name.c_str(), a.as_list);
    if (seen != nullptr)
      seen->push_back({a.path, a.key, size, a.mtime, bring, u.failed, touched, u.cause});
  }
  if (u.scratch[0] != '\0') plat_remove_tree(u.scratch);
}
