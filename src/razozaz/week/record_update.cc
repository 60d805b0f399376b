#include "record_update.h"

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
      note_issue(&next, list->first_line, list->file.date, list->arrived);
  if (done.have_now) note_installed(&next, done.now.first_line, done.now.file.date);
  next.outputs = done.outputs;
  next.last_time = done.time;
  next.last_code = done.exit_code;
  return next;
}
