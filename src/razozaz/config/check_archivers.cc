#include "check_archivers.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "archiver_definitions.h"
#include "check_report.h"
#include "config_info.h"
#include "console.h"
#include "krvini.h"
#include "path.h"
#include "program_search.h"
#include "template.h"
#include "template_programs.h"
#include "text.h"

namespace {

// The templates of a definition, and the placeholders each must hold.
const char *const kTemplates[] = {"Uncompress", "Compress", "Comment"};
const char *const kMarks[] = {kSourceMark, kDestinationMark};

// Tells whether text is a decimal number and nothing else: a word such as
// "four" reads as 0 (its F), which would match a byte 0 in silence.
bool decimal_text(const char *text) {
  const char *p = text + ((text[0] == '-' || text[0] == '+') ? 1 : 0);
  if (*p == '\0') return false;
  for (; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// Reports a signature key AS1 to AS4 that is missing or no byte value.
void check_signature(const char *archiver, CheckReport *report) {
  for (int k = 1; k <= 4; ++k) {
    char key[8];
    if (!format_text(key, sizeof key, "AS%d", k)) return;
    char text[kKrvNumberSize];
    int16_t status = GetConfigString(archiver, key, text, sizeof text);
    int32_t value = 0;
    if (status == kKrvOk) status = GetConfigLong(archiver, key, &value);
    if (status == kKrvNoKey || status == kKrvNoValue)
      check_problem(report, "Setting %s of archiver %s is missing.", key, archiver);
    else if (status != kKrvOk || !decimal_text(text) || value < -1 || value > 255)
      check_problem(report, "Setting %s of archiver %s is not a number from -1 to 255.", key,
                    archiver);
  }
}

// Reports a template that puts a placeholder inside quotes or leaves a
// quote open: the run refuses to run it.
void check_quoting(const char *archiver, const char *key, const char *command,
                   CheckReport *report) {
  TemplateQuoting quoting = template_quoting(kPlatShell, command);
  if (quoting == kMarkQuoted)
    check_problem(report,
                  "Setting %s of archiver %s puts \"^s\" or \"^d\" inside quotes; write them "
                  "bare, razozaz quotes the values itself.", key, archiver);
  else if (quoting == kQuoteLeftOpen)
    check_problem(report, "Setting %s of archiver %s leaves a quote open.", key, archiver);
}

// Reports a template of the definition that lacks one of its placeholders.
void check_templates(const char *archiver, CheckReport *report) {
  for (const char *key : kTemplates) {
    char command[kTextSize];
    int16_t status = GetConfigString(archiver, key, command, sizeof command);
    if (status == kKrvTooLong)
      check_problem(report, "Setting %s of archiver %s is too long.", key, archiver);
    if (status != kKrvOk) continue;
    for (const char *mark : kMarks)
      if (strstr(command, mark) == nullptr)
        check_problem(report, "Setting %s of archiver %s lacks \"%s\".", key, archiver, mark);
    check_quoting(archiver, key, command, report);
  }
}

// Says where the command interpreter finds a program that a template the
// run would use starts, or that it does not: the run would then learn it
// only from the interpreter's refusal, week after week. An unpacking
// program is needed only when an archive of its kind arrives, so its
// absence is a warning; the packing programs run every week a list is
// made. Words that a value or a variable of the line stands for are not
// programs.
void check_one_program(const char *archiver, const char *key, const char *program, bool needed,
                       CheckReport *report) {
  char found[kTextSize];
  char where[kTextSize];
  if (plat_find_program(program, found, sizeof found)) {
    check_note(report, "%s of %s runs %s", key, archiver,
               plat_absolute_path(found, where, sizeof where) ? where : found);
    return;
  }
  if (needed)
    check_problem(report,
                  "Setting %s of archiver %s runs %s, which is found neither as given, nor "
                  "beside the settings file or razozaz, nor on PATH.",
                  key, archiver, program);
  else
    check_warning(report,
                  "Setting %s of archiver %s runs %s, which is found neither as given, nor "
                  "beside the settings file or razozaz, nor on PATH: an archive of %s that "
                  "arrives is not unpacked, and the run ends with 10.",
                  key, archiver, program, archiver);
}

// Checks the program of each command of the template key, those of a
// script it gives "sh -c" or "cmd /c" included; a template whose commands
// the interpreter alone runs ("copy", "for") is named as such.
void check_program(const char *archiver, const char *key, bool needed, CheckReport *report) {
  // A run does not stop for it: a program missing then fails its own stage
  // with a line of its own.
  if (report->quiet) return;
  char command[kTextSize];
  if (GetConfigString(archiver, key, command, sizeof command) != kKrvOk) return;
  std::vector<std::string> programs = template_programs(command);
  for (const std::string &program : programs)
    check_one_program(archiver, key, program.c_str(), needed, report);
  if (programs.empty())
    check_note(report, "%s of %s runs only commands of the command interpreter", key, archiver);
}

// Checks the definition that entry number of section Archivers names.
void check_definition(const ConfigInfo &info, int number, const char *archiver,
                      CheckReport *report) {
  check_note(report, "Archiver %d=%s", number, archiver);
  char probe[2];
  if (GetConfigString(archiver, "AS1", probe, sizeof probe) == kKrvNoGroup) {
    check_problem(report, "Setting %d of section %s names the section %s, which is missing.",
                  number, kArchiversSection, archiver);
    return;
  }
  check_signature(archiver, report);
  check_templates(archiver, report);
  if (flag_on(info.DecompressNodeListsAndDiffs))
    check_program(archiver, "Uncompress", false, report);
}

// Tells whether the definition holds the template key.
bool has_template(const char *archiver, const char *key) {
  char command[kTextSize];
  return GetConfigString(archiver, key, command, sizeof command) == kKrvOk;
}

// The first byte of an ARC archive. ARC's header holds a name of 12
// characters at most, 8 + 3 as DOS wrote them; a longer one makes arc ask
// whether to cut it, and ask again for ever once its input ends.
constexpr int32_t kArcFirstByte = 26;
constexpr size_t kArcMostBase = 8;

// Reports a packing archiver that writes ARC archives when the lists it
// would pack are named longer than such an archive holds.
void check_packed_name(const ConfigInfo &info, const char *archiver, CheckReport *report) {
  int32_t first = 0;
  if (GetConfigLong(archiver, "AS1", &first) != kKrvOk || first != kArcFirstByte ||
      strlen(info.NewNodeListName) <= kArcMostBase)
    return;
  check_problem(report,
                "Setting NNLArchiver names archiver %s, whose archives hold names of 8 + 3 "
                "characters, not %s.353; set NewNodeListName to 8 characters at most, or pack "
                "with another archiver.",
                archiver, info.NewNodeListName);
}

// Checks that NNLArchiver names a definition that can pack, and add the
// comment when one is set.
void check_packing_archiver(const ConfigInfo &info, CheckReport *report) {
  char key[4];
  char archiver[kTextSize];
  if (!format_text(key, sizeof key, "%d", static_cast<int>(info.NNLArchiver)) ||
      GetConfigString(kArchiversSection, key, archiver, sizeof archiver) != kKrvOk) {
    check_problem(report, "Setting NNLArchiver is %d, which names no archiver in section %s.",
                  static_cast<int>(info.NNLArchiver), kArchiversSection);
    return;
  }
  if (!has_template(archiver, "Compress"))
    check_problem(report, "Setting NNLArchiver names archiver %s, which has no Compress.",
                  archiver);
  check_program(archiver, "Compress", true, report);
  check_packed_name(info, archiver, report);
  if (info.NNLCommentFile[0] != '\0') check_program(archiver, "Comment", true, report);
  if (info.NNLCommentFile[0] != '\0' && !has_template(archiver, "Comment"))
    check_problem(report,
                  "Setting NNLArchiver names archiver %s, which has no Comment for "
                  "NNLCommentFile.",
                  archiver);
}

}  // namespace

// Checks each listed definition, then the packing archiver.
void check_archivers(const ConfigInfo &info, CheckReport *report) {
  for (int number = 1;; ++number) {
    char key[12];
    char archiver[kTextSize];
    if (!format_text(key, sizeof key, "%d", number) ||
        GetConfigString(kArchiversSection, key, archiver, sizeof archiver) != kKrvOk)
      break;
    check_definition(info, number, archiver, report);
    // Files are identified by the first kMostArchivers entries alone.
    if (number == kMostArchivers + 1)
      check_problem(report, "Section %s lists more than %d archivers; razozaz reads the first %d.",
                    kArchiversSection, kMostArchivers, kMostArchivers);
  }
  if (flag_on(info.ArchiveNewNodeList)) check_packing_archiver(info, report);
}
