#include "record_update.h"

#include "path.h"

namespace {

// The install of the list in place now: when it arrived and when this run
// installed it; one the record held as installed already was installed by
// a run before the record kept installs, whose clock it does not know.
RecordInstall install_of(const SetupRecord &before, const SetupRecord &next, const WeekDone &done) {
  const SurveyFile &now = done.now;
  RecordInstall install{now.first_line, now.file.date, done.came_as, 0, 0, next.run, done.time};
  char name[kTextSize];
  if (install.came_as.empty() && plat_file_part(now.file.path, name, sizeof name))
    install.came_as = name;
  const RecordIssue *issue = record_issue(next, now.first_line);
  if (issue != nullptr) {
    install.arrived_run = issue->arrived.run;
    install.arrived_time = issue->seen;
  }
  const RecordIssue *held = installed_issue(before);
  if (held != nullptr && held->first_line == now.first_line) {
    install.installed_run = 0;
    install.installed_time = 0;
  }
  return install;
}

}  // namespace

SetupRecord updated_record(const SetupRecord &record, const Survey &survey, const WeekDone &done) {
  SetupRecord next = record;
  next.run = record.run + 1;
  next.files = survey.entries;
  std::vector<const SurveyFile *> seen;
  if (survey.have_installed) seen.push_back(&survey.installed);
  if (survey.have_argument) seen.push_back(&survey.argument);
  for (const SurveyFile &list : survey.lists) seen.push_back(&list);
  for (const SurveyFile &list : done.made) seen.push_back(&list);
  for (const SurveyFile *list : seen)
    if (list->file.readable && list->file.kind == kWeekList)
      note_issue(&next, list->first_line, list->file.date, list->arrived, done.time);
  if (done.have_now) {
    note_installed(&next, done.now.first_line, done.now.file.date);
    note_install(&next, install_of(record, next, done));
  }
  next.outputs = done.outputs;
  next.last_time = done.time;
  next.last_code = done.exit_code;
  return next;
}
