#include "survey.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "arrivals.h"
#include "clock.h"
#include "config_info.h"
#include "diff_script.h"
#include "dirsearch.h"
#include "exit_codes.h"
#include "file.h"
#include "file_owner.h"
#include "fs.h"
#include "line_read.h"
#include "nlnames.h"
#include "path.h"
#include "path_key.h"
#include "record_key.h"
#include "shared_open.h"
#include "text.h"
#include "wildcard.h"

namespace {

// The date a first line gives, with the extension value of path.
ListDate date_of_line(const std::string &line, const char *path) {
  ListDate date{false, 0, 0, extension_value(path)};
  int16_t day = 0;
  int16_t year = 0;
  if (!line.empty() && parse_nl_day(line.c_str(), day, year) == 0)
    date = ListDate{true, year, day, date.ext_value};
  return date;
}

// Sets what the diff makes from the first line it writes.
void set_makes(SurveyFile *diff, const char *line, size_t length) {
  diff->makes_known = true;
  diff->makes_line.assign(line, length);
  diff->makes = date_of_line(diff->makes_line, diff->file.path);
}

// Walks the script after the first line, whose first command line is
// already in line, until the first command that writes a line.
void read_what_diff_makes(PlatFile *f, char *line, size_t length, SurveyFile *diff) {
  long long skipped = 0;
  for (bool more = true; more; more = read_first_line(f, line, &length) == kFirstLineRead) {
    char letter = line[0];
    if (letter != 'A' && letter != 'C' && letter != 'D') return;
    int32_t count = read_count(line + 1);
    if (count <= 0) continue;
    if (letter == 'D') {
      skipped += count;
      continue;
    }
    if (letter == 'C') {
      diff->makes_from_list = true;
      diff->makes_skip = skipped;
    } else if (read_first_line(f, line, &length) == kFirstLineRead) {
      set_makes(diff, line, length);
    }
    return;
  }
}

// One listing of a directory, and the files of it surveyed so far: every
// search of the survey by base name picks from them, so that the survey
// lists each directory once and reads each file once.
struct DirSurvey {
  std::string dir;                 // as the settings write it, with its separator
  bool listed;
  std::vector<std::string> names;  // its regular files (links to them too)
  std::vector<SurveyFile> files;   // those surveyed so far
};

// A survey of dir, not yet listed.
DirSurvey dir_survey(const char *dir) { return DirSurvey{dir, false, {}, {}}; }

// Lists the regular files of the directory, the first time only.
void list_once(DirSurvey *d) {
  if (d->listed) return;
  d->listed = true;
  char pattern[kTextSize];
  if (!format_text(pattern, sizeof pattern, "%s*.*", d->dir.c_str())) return;
  PlatFind found;
  for (int more = plat_find_first(pattern, &found); more == 0; more = plat_find_next(&found))
    d->names.push_back(found.name);
}

// The survey of the file at path of the directory, read at its first use.
SurveyFile surveyed(DirSurvey *d, const char *path, int32_t time_out) {
  for (const SurveyFile &f : d->files)
    if (strcmp(f.file.path, path) == 0) return f;
  d->files.emplace_back();
  survey_file(path, time_out, &d->files.back());
  return d->files.back();
}

// Collects the files base + ".*" of the directory into files, in the
// order of their names; the kept output of a failed check and the record
// are never among them.
void survey_dir(DirSurvey *d, const char *base, int32_t time_out,
                std::vector<SurveyFile> *files) {
  char pattern[kTextSize];
  if (!format_text(pattern, sizeof pattern, "%s.*", base)) return;
  list_once(d);
  for (const std::string &name : d->names) {
    if (!plat_wildcard_match(pattern, name.c_str()) || equal_nocase(name.c_str(), kKeptOutputName) ||
        equal_nocase(name.c_str(), kRecordName))
      continue;
    char path[kTextSize];
    if (!format_text(path, sizeof path, "%s%s", d->dir.c_str(), name.c_str())) continue;
    files->push_back(surveyed(d, path, time_out));
  }
  std::sort(files->begin(), files->end(), [](const SurveyFile &a, const SurveyFile &b) {
    return strcmp(a.file.path, b.file.path) < 0;
  });
}

// The index of the latest dated list of files, or -1.
int latest_dated(const std::vector<SurveyFile> &files) {
  int best = -1;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!files[i].file.date.dated || files[i].file.kind != kWeekList) continue;
    if (best < 0 || later_issue(files[i], files[static_cast<size_t>(best)]))
      best = static_cast<int>(i);
  }
  return best;
}

// Reads the line that a diff's script copies first from the list at path.
void resolve_copied_line(const char *list_path, int32_t time_out, SurveyFile *diff) {
  PlatReader list(open_shared(list_path, "rt", time_out));
  char line[kFirstLineBuffer];
  size_t length = 0;
  if (list && move_lines(list.get(), nullptr, diff->makes_skip) == kLineMoved &&
      read_first_line(list.get(), line, &length) == kFirstLineRead)
    set_makes(diff, line, length);
}

// Finds, for a diff whose script copies its first line from its list, that
// list among those at hand and reads the line.
void resolve_from_lists(const Survey &survey, int32_t time_out, SurveyFile *diff) {
  if (!diff->makes_from_list || diff->makes_known || diff->first_line.empty()) return;
  for (const SurveyFile &list : survey.lists)
    if (list.first_line == diff->first_line)
      return resolve_copied_line(list.file.path, time_out, diff);
  if (survey.have_installed && survey.installed.first_line == diff->first_line)
    resolve_copied_line(survey.installed.file.path, time_out, diff);
}

// Tells whether the list could be installed this run, so that its CRC
// matters: it is dated and newer than the installed list, or of its date
// and another issue.
bool could_be_installed(const Survey &survey, const SurveyFile &list, size_t index) {
  if (!list.file.date.dated) return false;
  if (!survey.have_installed) return true;
  if (static_cast<int>(index) == survey.installed_in_temp) return false;
  return may_follow(list, survey.installed);
}

}  // namespace

// One open of the file: first line, second line, and a diff's script up
// to its first written line.
void survey_file(const char *path, int32_t time_out, SurveyFile *out) {
  *out = SurveyFile{};
  out->file.readable = false;
  out->file.kind = kWeekList;
  out->file.date = ListDate{false, 0, 0, extension_value(path)};
  out->mtime = -1;
  out->size = -1;
  if (!copy_text(out->file.path, sizeof out->file.path, path)) return;
  PlatReader f(open_shared(path, "rt", time_out));
  if (!f) {
    out->error = errno;
    out->mtime = plat_file_mtime(path);
    errno = out->error;
    return;
  }
  // The open told the size and the time: the file is not asked again.
  out->file.readable = true;
  out->size = plat_opened_info(f.get()).size;
  out->mtime = plat_opened_info(f.get()).changed_ns;
  char line[kFirstLineBuffer];
  size_t length = 0;
  if (read_first_line(f.get(), line, &length) != kFirstLineRead) return;
  out->first_line.assign(line, length);
  out->file.date = date_of_line(out->first_line, path);
  FirstLine second = read_first_line(f.get(), line, &length);
  if (second != kFirstLineRead || !is_edit_command(line)) return;
  out->file.kind = kWeekDiff;
  read_what_diff_makes(f.get(), line, length, out);
}

// Reads the CRC the header carries and the one of what follows it.
void survey_crc(SurveyFile *list, int32_t time_out) {
  ListCheck check =
      check_list(list->file.path, &list->embedded_crc, &list->calculated_crc, time_out);
  list->crc = check == kListGood        ? kCrcGood
              : check == kListBadCrc    ? kCrcBad
              : check == kListNoHeader  ? kCrcNoHeader
                                        : kCrcUnreadable;
}

void arrived_as(const SurveyFile &file, std::string *out) {
  char name[kTextSize];
  char incoming[kTextSize];
  *out = file.file.path;
  if (file.origin.empty() || !plat_file_part(file.file.path, name, sizeof name) ||
      !plat_file_part(file.origin.c_str(), incoming, sizeof incoming))
    return;
  *out = equal_nocase(name, incoming) ? file.origin : std::string(name) + " from " + file.origin;
}

std::string crc_named(const SurveyFile &file) {
  uint16_t crc = 0;
  char text[16];
  if (!header_crc_of(file.first_line.c_str(), &crc) ||
      !format_text(text, sizeof text, "CRC %05u", static_cast<unsigned>(crc)))
    return "no CRC";
  return text;
}

namespace {

// An issue arrived in the run that first saw it; within one run, the
// incoming files' times order what came in, since one clock wrote them.
void survey_arrival(const SetupRecord &record, SurveyFile *file) {
  if (file->file.kind == kWeekList && file->file.date.dated && !file->first_line.empty()) {
    const RecordIssue *issue = record_issue(record, file->first_line);
    if (issue != nullptr) {
      file->arrived = issue->arrived;
      return;
    }
  }
  long long time = file->origin.empty() ? file->mtime : plat_file_mtime(file->origin.c_str());
  file->arrived = ArrivalOrder{record.run + 1, time};
}

// Collects the files dir + base + ".*" of the base names of lists, each
// once: lists arrive as NodeListName and are made as NewNodeListName.
void survey_list_names(const ConfigInfo &settings, DirSurvey *dir, std::vector<SurveyFile> *files) {
  survey_dir(dir, settings.NodeListName, settings.SharedFileTimeOut, files);
  if (!equal_nocase(settings.NodeListName, settings.NewNodeListName))
    survey_dir(dir, settings.NewNodeListName, settings.SharedFileTimeOut, files);
}

// Reads the installed list into survey: with moving on, the newest dated
// list at MoveTo (NewName there too when renaming); otherwise the newest
// dated list of the temp directory. Of lists of one date the one that
// arrived last. Done before anything is unpacked; temp is the survey of
// the temp directory, which the run's other searches share.
void survey_installed(const ConfigInfo &settings, const SetupRecord &record, DirSurvey *temp,
                      Survey *survey) {
  survey->have_installed = false;
  survey->installed_in_temp = -1;
  std::vector<SurveyFile> lists;
  DirSurvey destination = dir_survey(settings.MoveTo);
  survey_list_names(settings, flag_on(settings.MoveNNL) ? &destination : temp, &lists);
  if (flag_on(settings.MoveNNL) && flag_on(settings.RenameWithMove)) {
    char renamed[kTextSize];
    bool listed = false;
    if (format_text(renamed, sizeof renamed, "%s%s", settings.MoveTo, settings.NewName) &&
        plat_file_exists(renamed)) {
      for (const SurveyFile &list : lists)
        if (plat_same_path(list.file.path, renamed)) listed = true;
      if (!listed) {
        lists.emplace_back();
        survey_file(renamed, settings.SharedFileTimeOut, &lists.back());
      }
    }
  }
  for (SurveyFile &list : lists) survey_arrival(record, &list);
  int latest = latest_dated(lists);
  if (flag_on(settings.MoveNNL)) survey->destination = lists;
  if (latest < 0) return;
  survey->have_installed = true;
  survey->installed = lists[static_cast<size_t>(latest)];
}

// Sorts files into the survey's lists and nodediffs by their kind and
// names, then makes the checks that need the installed list.
void survey_classify(const ConfigInfo &settings, const SetupRecord &record, Survey *survey,
                     const std::vector<SurveyFile> &files) {
  survey->lists.clear();
  survey->diffs.clear();
  survey->strays.clear();
  char list_pattern[kTextSize];
  char made_pattern[kTextSize];
  char diff_pattern[kTextSize];
  if (!format_text(list_pattern, sizeof list_pattern, "%s.*", settings.NodeListName) ||
      !format_text(made_pattern, sizeof made_pattern, "%s.*", settings.NewNodeListName) ||
      !format_text(diff_pattern, sizeof diff_pattern, "%s.*", settings.NodeDiffName))
    return;
  for (SurveyFile f : files) {
    survey_arrival(record, &f);
    char name[kTextSize];
    if (!plat_file_part(f.file.path, name, sizeof name)) continue;
    bool list_name =
        plat_wildcard_match(list_pattern, name) || plat_wildcard_match(made_pattern, name);
    bool diff_name = plat_wildcard_match(diff_pattern, name);
    // A file that cannot be read counts as a nodediff where its name allows,
    // so that the run says it cannot read it; so does an undated one named
    // as a nodediff alone, however short, so that the week's one is named
    // as made for no list at hand.
    if (diff_name && (!f.file.readable || (!f.file.date.dated && !list_name))) {
      survey->diffs.push_back(f);
      survey->diffs.back().file.kind = kWeekDiff;
    } else if (f.file.kind == kWeekDiff ? diff_name : list_name) {
      (f.file.kind == kWeekDiff ? survey->diffs : survey->lists).push_back(f);
    } else {
      survey->strays.push_back(f);
    }
  }
  survey->installed_in_temp = -1;
  if (survey->have_installed)
    for (size_t i = 0; i < survey->lists.size(); ++i)
      if (plat_same_path(survey->lists[i].file.path, survey->installed.file.path))
        survey->installed_in_temp = static_cast<int>(i);
  for (size_t i = 0; i < survey->lists.size(); ++i)
    if (survey->lists[i].file.readable && could_be_installed(*survey, survey->lists[i], i))
      survey_crc(&survey->lists[i], settings.SharedFileTimeOut);
  for (SurveyFile &diff : survey->diffs)
    resolve_from_lists(*survey, settings.SharedFileTimeOut, &diff);
  survey->today = date_of_clock(plat_clock_seconds());
}

// Reads the files of dir of the base names of lists and nodediffs.
void survey_temp_files(const ConfigInfo &settings, DirSurvey *dir,
                       std::vector<SurveyFile> *files) {
  files->clear();
  survey_list_names(settings, dir, files);
  // One base name for lists and diffs: one search serves both.
  if (!equal_nocase(settings.NodeListName, settings.NodeDiffName) &&
      !equal_nocase(settings.NewNodeListName, settings.NodeDiffName))
    survey_dir(dir, settings.NodeDiffName, settings.SharedFileTimeOut, files);
}

// The argument is read like any other list, and its CRC checked.
void survey_argument(const char *path, int32_t time_out, const SetupRecord &record,
                     Survey *survey) {
  survey->have_argument = true;
  survey_file(path, time_out, &survey->argument);
  survey_arrival(record, &survey->argument);
  if (survey->argument.file.readable) survey_crc(&survey->argument, time_out);
}

// Puts file among files, in place of one of the same name that it would
// replace in the temp directory.
void add_to(std::vector<SurveyFile> *files, const SurveyFile &file) {
  char name[kTextSize];
  char other[kTextSize];
  if (plat_file_part(file.file.path, name, sizeof name))
    for (SurveyFile &f : *files)
      if (plat_file_part(f.file.path, other, sizeof other) && equal_nocase(name, other)) {
        f = file;
        return;
      }
  files->push_back(file);
}

// Copies the list named on the command line into dir under its own file
// name, which goes into copy (255 bytes). 0; or, after a status line with
// the system's reason, 1 when the list cannot be read and 4 when the copy
// cannot be written: a list that can still be read after a failed copy
// was not the cause.
int copy_argument(const ConfigInfo &settings, const char *dir, const char *argument,
                  char *copy) {
  char source[kTextSize];
  if (!copy_text(source, sizeof source, argument)) {
    plat_print("■ Name too long for a path (over 254 characters): %s\n", argument);
    return kExitNoList;
  }
  plat_native_path(source);
  if (!plat_file_exists(source)) {
    plat_print("■ Could not find the nodelist %s!\n", source);
    return kExitNoList;
  }
  char file[kTextSize];
  if (!plat_file_part(source, file, sizeof file) ||
      !format_text(copy, kTextSize, "%s%s", dir, file)) {
    plat_print("■ Name too long for a path (over 254 characters): %s%s\n", dir, source);
    return kExitNotWritten;
  }
  if (CopyFile(source, copy, settings.SharedFileTimeOut) != kCopyMade) {
    int reason = errno;
    plat_print("■ Could not copy the nodelist %s to %s!\n", source, copy);
    print_reason(reason);
    return plat_access(source, kAccessRead) == kAccessOk ? kExitNotWritten : kExitNoList;
  }
  return kExitOk;
}

// The size and time of the regular file at path; false when there is none.
// The open takes a regular file only, never a link, and tells both.
bool stat_file(const char *path, long long *size, long long *mtime) {
  PlatReader f(plat_open(path, "rbn"));
  if (!f) return false;
  *size = plat_opened_info(f.get()).size;
  *mtime = plat_opened_info(f.get()).changed_ns;
  return true;
}

// What lies at path beside what the record says was made there.
SurveyOutput survey_output(OutputKind kind, const char *path, const RecordOutput *recorded) {
  SurveyOutput out{kind, path, recorded != nullptr, {}, false, -1, -1, false};
  if (recorded != nullptr) out.record = *recorded;
  out.exists = stat_file(path, &out.size, &out.mtime);
  if (!out.exists || recorded == nullptr || out.size != recorded->size) return out;
  uint64_t hash = 0;
  // A file touched but unchanged is still what was made.
  out.same_as_recorded = out.mtime == recorded->mtime ||
                         (hash_file(path, &hash) && hash == recorded->hash);
  return out;
}

// Surveys the outputs of the installed issue: its list, the archive and
// the hub's nodediff, each held against the record where the record made
// it for the installed issue.
void survey_outputs(const ConfigInfo &settings, const SetupRecord &record, Survey *survey) {
  survey->outputs.clear();
  // The list the record says is installed, wherever the survey found one.
  const RecordOutput *list = record_output(record, kOutputList);
  if (list != nullptr)
    survey->outputs.push_back(
        survey_output(kOutputList, record_key_path(settings, list->path).c_str(), list));
  char base[kTextSize];
  if (settings.MakeNodeDiffTo[0] != '\0' &&
      format_text(base, sizeof base, "%s%s", settings.TempDirectory, kKeptBaseName) &&
      plat_entry_kind(base) == kEntryRegular) {
    survey->have_base = true;
    survey_file(base, settings.SharedFileTimeOut, &survey->base);
  }
  const RecordOutput *last_diff = record_output(record, kOutputDiff);
  if (settings.MakeNodeDiffTo[0] != '\0' && last_diff != nullptr) {
    survey->hub_diff_path = record_key_path(settings, last_diff->path);
    survey->hub_diff_makes = last_diff->issue;
  }
  if (!survey->have_installed) return;
  auto made_for_installed = [&](OutputKind kind) -> const RecordOutput * {
    const RecordOutput *out = record_output(record, kind);
    return out != nullptr && out->issue == survey->installed.first_line ? out : nullptr;
  };
  if (flag_on(settings.ArchiveNewNodeList) && settings.NewNodeListArchiveName[0] != '\0') {
    const RecordOutput *archive = record_output(record, kOutputArchive);
    if (archive != nullptr &&
        !plat_same_key(archive->path.c_str(),
                       record_key(settings, settings.NewNodeListArchiveName).c_str()))
      archive = nullptr;
    survey->outputs.push_back(
        survey_output(kOutputArchive, settings.NewNodeListArchiveName, archive));
  }
  const RecordOutput *diff = made_for_installed(kOutputDiff);
  if (settings.MakeNodeDiffTo[0] != '\0' && diff != nullptr)
    survey->outputs.push_back(
        survey_output(kOutputDiff, record_key_path(settings, diff->path).c_str(), diff));
}

}  // namespace

// One survey for the run and for --check: what --check brings in goes to
// its scratch directory, and the temp directory is read beside it.
void survey_week(const ConfigInfo &settings, const SetupRecord &record, const char *into,
                 const char *argument, Survey *survey) {
  *survey = Survey{};
  survey->record_run = record.run;
  const RecordIssue *installed_before = installed_issue(record);
  survey->have_recorded_installed = installed_before != nullptr;
  if (installed_before != nullptr) survey->recorded_installed = *installed_before;
  DirSurvey temp = dir_survey(settings.TempDirectory);
  survey_installed(settings, record, &temp, survey);
  ConfigInfo bring = settings;
  if (into != nullptr) copy_text(bring.TempDirectory, sizeof bring.TempDirectory, into);
  std::vector<UnpackFailure> failures;
  if (flag_on(settings.DecompressNodeListsAndDiffs)) {
    std::vector<KnownIncoming> known = known_incoming(settings, record, *survey);
    std::vector<IncomingSeen> seen;
    Decompress(bring, survey->have_installed ? survey->installed.file.path : "", &failures,
               &survey->arrivals, &known, &seen);
    survey->incoming = incoming_facts(record, seen);
    survey->gone_incoming = gone_incoming(settings, record, seen);
  }
  char copy[kTextSize] = "";
  if (argument != nullptr) survey->argument_code = copy_argument(settings, bring.TempDirectory, argument, copy);
  // What the unpack stage or the copy of the argument brought into the
  // temp directory, or failed to, may have changed any file there: it is
  // listed and read again.
  if (into == nullptr && (!survey->arrivals.empty() || !failures.empty() || argument != nullptr))
    temp = dir_survey(settings.TempDirectory);
  std::vector<SurveyFile> files;
  survey_temp_files(settings, &temp, &files);
  if (into != nullptr) {
    std::vector<SurveyFile> brought;
    DirSurvey scratch = dir_survey(into);
    survey_temp_files(settings, &scratch, &brought);
    for (const SurveyFile &f : brought) add_to(&files, f);
  }
  note_origins(survey->arrivals, &files);
  note_recorded_origins(settings, record, &files);
  survey_classify(settings, record, survey, files);
  if (argument != nullptr && survey->argument_code == kExitOk) {
    survey_argument(copy, settings.SharedFileTimeOut, record, survey);
    // It is named as it was given, wherever its copy lies.
    char given[kTextSize];
    if (copy_text(given, sizeof given, argument)) {
      plat_native_path(given);
      survey->argument.origin = given;
    }
  }
  survey_failures(failures, survey);
  survey_outputs(settings, record, survey);
  survey->entries = incoming_entries(record, *survey);
}

void survey_setup(const ConfigInfo &settings, const SetupRecord &record, Survey *survey) {
  *survey = Survey{};
  survey->record_run = record.run;
  const RecordIssue *installed_before = installed_issue(record);
  survey->have_recorded_installed = installed_before != nullptr;
  if (installed_before != nullptr) survey->recorded_installed = *installed_before;
  DirSurvey temp = dir_survey(settings.TempDirectory);
  survey_installed(settings, record, &temp, survey);
  survey_outputs(settings, record, survey);
  survey->today = date_of_clock(plat_clock_seconds());
}
