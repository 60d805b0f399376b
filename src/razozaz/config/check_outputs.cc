/*
 * Looks for settings that would make two outputs of a run, or an output and an incoming file,
 * share a name in one directory. It compares directories and names as the settings give them, and
 * puts each clash into the report without stopping at the first. The hub's nodediffs are tested
 * against the installed lists and the incoming files, then the packed archive against all of
 * these, the settings file and the log.
 */
#include "check_outputs.h"

#include <cctype>
#include <cstring>
#include <string>

#include "nlnames.h"
#include "path.h"
#include "text.h"
#include "wildcard.h"

namespace {

// Tells whether the file name of path matches base + ".*".
bool named_base(const char *path, const char *base) {
  char name[kTextSize];
  char pattern[kTextSize];
  // Any extension counts: for the base "nodelist" the pattern is "nodelist.*", which
  // "nodelist.zip" fits.
  return plat_file_part(path, name, sizeof name) &&
         format_text(pattern, sizeof pattern, "%s.*", base) && plat_wildcard_match(pattern, name);
}

// Tells whether the file name of path is one that base's day-numbered
// files take: base, a dot and a day (or, with letter, the letter and the
// day's last two digits, as a hub names a re-issue's nodediff).
bool day_named(const char *path, const char *base, char letter) {
  char name[kTextSize];
  if (!plat_file_part(path, name, sizeof name)) return false;
  size_t n = strlen(base);
  // At least one character must follow the dot; the length test comes first so that name[n] is
  // read inside the text.
  if (strlen(name) <= n + 1 || name[n] != '.') return false;
  // Cuts the name at its dot, so that the base alone is compared; ext then starts behind the cut.
  name[n] = '\0';
  if (!equal_nocase(name, base)) return false;
  const char *ext = name + n + 1;
  if (letter != '\0' && (ext[0] == letter || ext[0] == tolower(letter))) ++ext;
  size_t digits = strspn(ext, "0123456789");
  // One to three digits must fill the rest: with the base "nodelist", "nodelist.119" passes,
  // "nodelist.zip" and "nodelist.1190" do not. With the letter D, "nodediff.d19" passes as well.
  return digits >= 1 && digits <= 3 && ext[digits] == '\0';
}

// The directory part of path, with its separator ("" for the current one).
std::string dir_of(const char *path) {
  char dir[kTextSize];
  return plat_dir_part(path, dir, sizeof dir) ? dir : "";
}

// Tells whether dir is one where lists or nodediffs arrive.
bool incoming_dir(const ConfigInfo &info, const char *dir) {
  // These directories count only while the unpack stage is on.
  return flag_on(info.DecompressNodeListsAndDiffs) &&
         (plat_same_directory(dir, info.PathToLists) || plat_same_directory(dir, info.PathToDiffs));
}

}  // namespace

void check_outputs(const ConfigInfo &info, CheckReport *report) {
  bool moving = flag_on(info.MoveNNL);
  const char *lists = moving ? info.MoveTo : info.TempDirectory;
  const char *lists_key = moving ? "MoveTo" : "TempDirectory";
  // NewName matters only when the move stage runs; without it the flag has no effect here.
  bool renaming = moving && flag_on(info.RenameWithMove);
  char hub_dir[kTextSize];
  char hub_base[kTextSize];
  bool hub = hub_diff_dir(info, hub_dir);
  hub_diff_base(info, hub_base);
  if (hub && plat_same_directory(hub_dir, lists) &&
      (equal_nocase(hub_base, info.NewNodeListName) || (renaming && named_base(info.NewName, hub_base))))
    check_problem(report,
                  "Settings MakeNodeDiffTo and %s put the hub's nodediffs (%s.*) and the installed "
                  "lists (%s) in one directory under one name; set MakeNodeDiffName or another "
                  "MakeNodeDiffTo.",
                  lists_key, hub_base, renaming ? info.NewName : info.NewNodeListName);
  if (hub && incoming_dir(info, hub_dir) &&
      (equal_nocase(hub_base, info.NodeListName) || equal_nocase(hub_base, info.NodeDiffName)))
    check_problem(report,
                  "Setting MakeNodeDiffTo puts the hub's nodediffs (%s.*) where the run brings in "
                  "lists and nodediffs; they would come back as incoming files.",
                  hub_base);
  // Everything below concerns the archive; a check that must also run without packing belongs
  // above this line.
  if (!flag_on(info.ArchiveNewNodeList)) return;
  const char *archive = info.NewNodeListArchiveName;
  std::string archive_dir = dir_of(archive);
  // Only day-numbered names clash here, so "nodelist.zip" may lie beside the lists. MoveTo and
  // NewName are joined as they stand, so the separator has to come from MoveTo.
  if (plat_same_directory(archive_dir.c_str(), lists) &&
      (day_named(archive, info.NewNodeListName, '\0') ||
       (renaming && plat_same_path(archive, (std::string(info.MoveTo) + info.NewName).c_str()))))
    check_problem(report,
                  "Setting NewNodeListArchiveName (%s) is named like the installed lists in %s; "
                  "give the archive another name.",
                  archive, lists);
  if (hub && plat_same_directory(archive_dir.c_str(), hub_dir) && day_named(archive, hub_base, 'D'))
    check_problem(report,
                  "Setting NewNodeListArchiveName (%s) is named like the hub's nodediffs in "
                  "MakeNodeDiffTo; give the archive another name.",
                  archive);
  // Wider than the tests above: any extension after an incoming base name is reported, so
  // "nodelist.zip" is refused here.
  if (incoming_dir(info, archive_dir.c_str()) &&
      (named_base(archive, info.NodeListName) || named_base(archive, info.NodeDiffName)))
    check_problem(report,
                  "Setting NewNodeListArchiveName (%s) lies where the run brings in lists and "
                  "nodediffs, under such a name; it would come back as an incoming file.",
                  archive);
  if (plat_same_path(archive, info.SettingsFile) ||
      (info.LogFile[0] != '\0' && plat_same_path(archive, info.LogFile)))
    check_problem(report,
                  "Setting NewNodeListArchiveName (%s) names the settings file or the log; give "
                  "the archive a name of its own.",
                  archive);
}
