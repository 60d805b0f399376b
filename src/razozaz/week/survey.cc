#include "survey.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "clock.h"
#include "config_info.h"
#include "diff_script.h"
#include "dirsearch.h"
#include "file.h"
#include "file_owner.h"
#include "fs.h"
#include "line_read.h"
#include "nlnames.h"
#include "path.h"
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

// Collects the files dir + base + ".*" into files, in the order of their
// names; the kept output of a failed check and the record are never
// among them.
void survey_dir(const char *dir, const char *base, int32_t time_out,
                std::vector<SurveyFile> *files) {
  char pattern[kTextSize];
  if (!format_text(pattern, sizeof pattern, "%s%s.*", dir, base)) return;
  PlatFind found;
  for (int more = plat_find_first(pattern, &found); more == 0;
       more = plat_find_next(&found)) {
    if (equal_nocase(found.name, kKeptOutputName) || equal_nocase(found.name, kRecordName))
      continue;
    char path[kTextSize];
    if (!format_text(path, sizeof path, "%s%s", dir, found.name)) continue;
    files->emplace_back();
    survey_file(path, time_out, &files->back());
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
  out->mtime = plat_file_mtime(path);
  out->size = -1;
  if (!copy_text(out->file.path, sizeof out->file.path, path)) return;
  PlatReader f(open_shared(path, "rt", time_out));
  if (!f) {
    out->error = errno;
    return;
  }
  out->file.readable = true;
  out->size = plat_size(f.get());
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

// Reads MoveTo, or the temp directory when the list is not moved.
void survey_installed(const ConfigInfo &settings, const SetupRecord &record, Survey *survey) {
  survey->have_installed = false;
  survey->installed_in_temp = -1;
  std::vector<SurveyFile> lists;
  const char *dir = flag_on(settings.MoveNNL) ? settings.MoveTo : settings.TempDirectory;
  survey_dir(dir, settings.NodeListName, settings.SharedFileTimeOut, &lists);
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
  char diff_pattern[kTextSize];
  if (!format_text(list_pattern, sizeof list_pattern, "%s.*", settings.NodeListName) ||
      !format_text(diff_pattern, sizeof diff_pattern, "%s.*", settings.NodeDiffName))
    return;
  for (SurveyFile f : files) {
    survey_arrival(record, &f);
    char name[kTextSize];
    if (!plat_file_part(f.file.path, name, sizeof name)) continue;
    bool list_name = plat_wildcard_match(list_pattern, name);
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

// Reads the temp directory's files of both base names.
void survey_temp_files(const ConfigInfo &settings, std::vector<SurveyFile> *files) {
  files->clear();
  survey_dir(settings.TempDirectory, settings.NodeListName, settings.SharedFileTimeOut, files);
  // One base name for lists and diffs: one search serves both.
  if (!equal_nocase(settings.NodeListName, settings.NodeDiffName))
    survey_dir(settings.TempDirectory, settings.NodeDiffName, settings.SharedFileTimeOut, files);
}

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

// The argument is read like any other list, and its CRC checked.
bool survey_argument(const char *path, int32_t time_out, const SetupRecord &record,
                     Survey *survey) {
  survey->have_argument = true;
  survey_file(path, time_out, &survey->argument);
  survey_arrival(record, &survey->argument);
  if (survey->argument.file.readable) survey_crc(&survey->argument, time_out);
  return survey->argument.file.readable;
}
