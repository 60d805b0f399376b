/*
 * Reports the state of a setup without running its stages: the settings are read, read_status
 * fills one SetupStatus, and that is printed as text lines or as one JSON object. Both forms take
 * their leading sentence from summary, so they name the same trouble. The small helpers turn
 * dates, clocks and verdicts into words and give an empty string for what is unknown; the JSON
 * side turns such a string into null. The exit code is the one read_status put into the status,
 * except when the settings cannot be used, which ends with kExitNoIni before any status is read.
 */
#include "status.h"

#include <cerrno>

#include <string>

#include "check_report.h"
#include "config_info.h"
#include "console.h"
#include "diff_check.h"
#include "exit_codes.h"
#include "issue_order.h"
#include "json_text.h"
#include "nlnames.h"
#include "settings.h"
#include "status_survey.h"
#include "text.h"
#include "usage.h"

namespace {

// printf into a string.
template <typename... Args>
std::string text_of(const char *fmt, Args... args) {
  // When format_text reports failure the result is an empty string, so callers need no check of
  // their own. The arguments go on to a printf format as they are, so a std::string must be passed
  // as its c_str().
  char text[3 * kTextSize];
  return format_text(text, sizeof text, fmt, args...) ? text : "";
}

// A list's date as "day 32 of 2027 (2027-02-01)".
std::string date_words(const ListDate &date) {
  char iso[16];
  // A date that iso_date cannot turn into a calendar date still shows its day and year, only
  // without the brackets.
  if (!iso_date(date.year, date.day, iso, sizeof iso)) return text_of("day %d of %d", date.day, date.year);
  return text_of("day %d of %d (%s)", date.day, date.year, iso);
}

// A clock's seconds as "2027-02-05 06:20:04 UTC"; empty when unknown.
std::string time_words(long long seconds) {
  char iso[32];
  // A time of zero or less stands for one that was never recorded, so it is not shown as a date in
  // 1970.
  if (seconds <= 0 || !iso_time(seconds, iso, sizeof iso)) return "";
  std::string text = iso;
  // The text comes as 2027-02-05T06:20:04Z: character 10 is the T, which becomes a space, and the
  // last one is the Z, which gives way to " UTC". Another layout from iso_time would break both
  // steps.
  text[10] = ' ';
  text.pop_back();
  return text + " UTC";
}

// A clock's seconds in ISO 8601 for JSON; empty when unknown.
std::string iso_of(long long seconds) {
  char iso[32];
  // The std::string returned copies iso before the local buffer goes out of scope.
  return seconds > 0 && iso_time(seconds, iso, sizeof iso) ? iso : "";
}

// The directory the network's lists arrive in, for a line that asks for one.
const char *incoming_dir(const ConfigInfo &settings) {
  // With unpacking on, lists are asked for in PathToLists, otherwise straight in TempDirectory. An
  // empty setting is shown as "./", so that the sentence never ends without a directory.
  const char *dir = flag_on(settings.DecompressNodeListsAndDiffs) ? settings.PathToLists
                                                                  : settings.TempDirectory;
  return dir[0] != '\0' ? dir : "./";
}

// The words of an output's state, for the text and for JSON.
const char *fault_words(OutputFault fault) {
  // The fault itself is the index, so the entries keep the order of OutputFault; a new fault needs
  // an entry here and in fault_key.
  static const char *const kWords[] = {"as made",  "missing", "empty",
                                       "not the one made", "made for another list",
                                       "not known to be the one made"};
  return kWords[fault];
}
const char *fault_key(OutputFault fault) {
  // Indexed as in fault_words, so the two tables must agree place by place: "stale" here is "made
  // for another list" there.
  static const char *const kKeys[] = {"ok", "missing", "empty", "changed", "stale", "unknown"};
  return kKeys[fault];
}

// What an output is called in a line.
const char *output_name(OutputKind kind) {
  // Any kind but kOutputArchive reads as the nodediff, so an output of kind kOutputList must not
  // be passed here.
  return kind == kOutputArchive ? "The archive" : "The hub's nodediff";
}

// The path of the list the record holds as installed.
std::string recorded_list(const SetupStatus &s) {
  // The first output of kind kOutputList is taken; a record without one gives an empty path.
  for (const SurveyOutput &out : s.survey.outputs)
    if (out.kind == kOutputList) return out.path;
  return "";
}

// The first line of the status: all is well, or the first trouble and
// what to do.
std::string summary(const ConfigInfo &settings, const SetupStatus &s) {
  const SurveyFile &installed = s.survey.installed;
  const char *path = installed.file.path;
  // Each trouble returns its own sentence and kTroubleNone alone leaves the switch. A new trouble
  // without a case here would end up at "All is well" below.
  switch (s.trouble) {
    case kTroubleLock:
      // The lock's own exit code tells three cases apart: no temp directory, a lock file that
      // cannot be used, and, for whatever is left, a lock that someone holds.
      if (s.lock == kExitNoIni)
        return text_of("The temp directory %s does not exist; a run ends with 7.",
                       settings.TempDirectory);
      if (s.lock == kExitNotWritten)
        return "The lock file of this setup cannot be used; a run ends with 4, and razozaz "
               "--check says why.";
      // The holder's process number is named only when it is known, which a number above zero
      // says.
      if (s.holder > 0)
        return text_of("Another run, process %ld, holds this setup now; what follows is what the "
                       "runs before it left.",
                       s.holder);
      return "Another program holds the lock of this setup now; what follows is what the runs "
             "before it left.";
    case kTroubleCollision: {
      // front() needs at least one collision, so this trouble may be set only when the plan lists
      // one. Further collisions are not named here.
      const Collision &c = s.plan.collisions.front();
      return text_of("%s would be %s and %s (%s) at once; a run ends with 7: give them other "
                     "names in the settings.",
                     c.first.c_str(), c.first_what.c_str(), c.second_what.c_str(),
                     c.second.c_str());
    }
    case kTroubleNoList:
      return text_of("No list is installed yet: put the network's current full list into %s.",
                     incoming_dir(settings));
    case kTroubleLost:
      // The path comes from the record's outputs, not from the surveyed file as in the cases
      // below, because the list is no longer there to be found.
      return text_of("The installed list %s is gone or empty: put the network's current full "
                     "list into %s.",
                     recorded_list(s).c_str(), incoming_dir(settings));
    case kTroubleUnreadable:
      return text_of("The installed list %s cannot be read: see its access rights.", path);
    case kTroubleBadCrc:
      // A list without a CRC in its first line has no header number to print, so it gets a
      // sentence of its own before the two numbers are compared.
      if (installed.crc == kCrcNoHeader)
        return text_of("The installed list %s gives no CRC in its first line: put the network's "
                       "current full list into %s.",
                       path, incoming_dir(settings));
      return text_of("The installed list %s fails its CRC check (%05u in its header, %05u "
                     "calculated): put the network's current full list into %s.",
                     path, static_cast<unsigned>(installed.embedded_crc),
                     static_cast<unsigned>(installed.calculated_crc), incoming_dir(settings));
    case kTroubleUnfinished:
      return text_of("%s was put in place by a run that did not finish; the next run finishes it.",
                     path);
    case kTroubleOutput:
      // The first output with a proven fault is named. kFaultUnknown is passed over: not knowing
      // whether a file is the one made is no reason to announce that it will be made again.
      for (const StatusOutput &out : s.outputs)
        if (out.fault != kFaultNone && out.fault != kFaultUnknown)
          return text_of("%s %s is %s; the next run %s.", output_name(out.kind), out.path.c_str(),
                         fault_words(out.fault),
                         out.kind == kOutputArchive ? "packs the installed list again"
                                                    : "makes it again");
      return "";
    case kTroubleUnpack:
      // A broken archive that is out of date is no trouble and is skipped here, though
      // print_incoming still lists it.
      for (const StatusIncoming &in : s.incoming)
        if (in.failed && !in.out_of_date)
          return text_of("%s could not be unpacked: fetch it again, or install its archiver; the "
                         "next run tries it again.",
                         in.path.c_str());
      return "";
    case kTroubleLastRun: {
      // A null result means that the code has no words, and a fixed phrase takes their place; null
      // must not reach %s.
      const char *words = exit_code_words(s.code);
      return text_of("The last run ended with %d (%s); its lines in the log say why.", s.code,
                     words != nullptr ? words : "a code of no meaning");
    }
    case kTroubleStale: {
      char line[2 * kTextSize];
      return stale_line(installed.file.date, s.plan.stale_age, s.plan.stale_after, line,
                        sizeof line)
                 ? line
                 : "";
    }
    case kTroubleNone:
      break;
  }
  return text_of("All is well: %s, of %s, is installed.", path,
                 date_words(installed.file.date).c_str());
}

// The CRC its first line gives a list, as "CRC 12345", and the verdict.
std::string crc_words(const SurveyFile &list) {
  // Stays 0 and unused unless the first line gives a CRC. The number is padded to five digits, so
  // 123 is shown as 00123.
  uint16_t crc = 0;
  std::string text = header_crc_of(list.first_line.c_str(), &crc)
                         ? text_of("CRC %05u", static_cast<unsigned>(crc))
                         : std::string("no CRC");
  // The default leaves the text without a verdict, as for a list whose first line gives no CRC: it
  // then reads just "no CRC".
  switch (list.crc) {
    case kCrcGood: return text + ", matches";
    case kCrcBad:
      return text + text_of(", does not match (%05u calculated)",
                            static_cast<unsigned>(list.calculated_crc));
    case kCrcUnreadable: return text + ", cannot be read";
    default: return text;
  }
}

// How old the installed list is, in words.
std::string age_words(const ConfigInfo &settings, const SetupStatus &s) {
  // Without a day from the clock no age can be told, and the line simply ends after the CRC. The
  // other results bring their own "; ", because print_installed puts nothing between the two.
  if (!s.survey.today.dated) return "";
  // A clock behind the list's date shows it dated ahead of today.
  std::string text = s.age >= 0 ? text_of("; %d day%s old", s.age, s.age == 1 ? "" : "s")
                                : text_of("; dated %d day%s after the clock's day", -s.age,
                                          s.age == -1 ? "" : "s");
  // A stale_age above zero is what marks the list as stale; the JSON member "stale" uses the same
  // test.
  if (s.plan.stale_age > 0)
    text += text_of(", more than StaleAfterDays=%d", static_cast<int>(settings.StaleAfterDays));
  return text;
}

// The line of when the installed issue arrived and was installed.
std::string arrival_words(const SetupStatus &s) {
  // s.install means something only when have_install is set, so this test comes before any of its
  // fields is read.
  if (!s.have_install) return "not in the record yet; the next run records it";
  const RecordInstall &i = s.install;
  std::string arrived = text_of("run %lld", i.arrived_run);
  if (i.arrived_time > 0) arrived += ", " + time_words(i.arrived_time);
  // Run 0 stands for an installing run whose number is not known. It is tested before the
  // comparison with arrived_run, so that two unknown numbers are not taken for the same run.
  // Arrival in run 41 and installation in run 42 give "run 41, ...; installed by run 42, ...".
  if (i.installed_run == 0) return arrived + "; installed by an earlier run";
  if (i.installed_run == i.arrived_run) return arrived + "; installed by that run";
  return arrived + text_of("; installed by run %lld, ", i.installed_run) +
         time_words(i.installed_time);
}

// Prints the installed list's lines.
void print_installed(const ConfigInfo &settings, const SetupStatus &s) {
  const SurveyFile &installed = s.survey.installed;
  // Without an installed list the network and arrival lines are left out too, since both describe
  // that list.
  if (!s.survey.have_installed) {
    plat_print("    Installed list: none\n");
    return;
  }
  plat_print("    Installed list: %s, %s, %s%s\n", installed.file.path,
             date_words(installed.file.date).c_str(), crc_words(installed).c_str(),
             age_words(settings, s).c_str());
  std::string network;
  // The network line appears only when its name can be read from the list's first line.
  if (network_of(installed.first_line, &network)) plat_print("    Network: %s\n", network.c_str());
  plat_print("    Arrived: %s\n", arrival_words(s).c_str());
}

// Prints the outputs of the installed list, each as the disk shows it.
void print_outputs(const SetupStatus &s) {
  for (const StatusOutput &out : s.outputs) {
    const char *what = out.kind == kOutputArchive ? "Archive" : "Hub's nodediff";
    // An archive holds a list while a nodediff makes one from another, hence the two wordings; an
    // output whose list is not known adds nothing.
    std::string holding =
        !out.holds.dated ? ""
        : out.kind == kOutputArchive
            ? text_of(", holding the list of day %d of %d", out.holds.day, out.holds.year)
            : text_of(", making the list of day %d of %d", out.holds.day, out.holds.year);
    plat_print("    %s: %s%s, %s\n", what, out.path.c_str(), holding.c_str(),
               fault_words(out.fault));
  }
  if (s.plan.completes)
    plat_print("    Unfinished: a run that did not finish put %s in place.\n",
               s.survey.installed.file.path);
}

// Prints how the last run ended.
void print_last_run(const SetupStatus &s) {
  // A last_time of 0 means that the record knows of no finished run; print_json tests the same
  // field.
  if (s.record.last_time == 0) {
    plat_print("    Last run: none recorded\n");
    return;
  }
  // This is the code the last run ended with, while s.code is the one the status itself returns;
  // the two may differ.
  const char *words = exit_code_words(s.record.last_code);
  plat_print("    Last run: run %lld, %s, ended with %d (%s)\n", s.record.run,
             time_words(s.record.last_time).c_str(), s.record.last_code,
             words != nullptr ? words : "a code of no meaning");
}

// The habit of the network, in words.
std::string habit_words(int interval) {
  // Only 7 and 1 have a word of their own; 14 becomes "every 14 days".
  if (interval == 7) return "weekly";
  if (interval == 1) return "daily";
  return text_of("every %d days", interval);
}

// The days the next issue is overdue by; 0 when it is not.
int overdue_days(const SetupStatus &s) {
  if (!s.next.known || !s.survey.today.dated) return 0;
  // Both dates become running day numbers first, so the difference holds across a new year: an
  // issue due on day 363 of 2026 is 4 days late on day 2 of 2027. A date still to come gives a
  // negative number, returned as 0.
  long long late = day_count(s.survey.today.year, s.survey.today.day) -
                   day_count(s.next.date.year, s.next.date.day);
  return late > 0 ? static_cast<int>(late) : 0;
}

// Prints what the network is expected to send next.
void print_next(const SetupStatus &s) {
  if (!s.next.known) {
    plat_print("    Next issue: not known until two issues of different days were installed\n");
    return;
  }
  int late = overdue_days(s);
  // The strings made inside this call live until it returns, so their c_str() can be passed on
  // directly. Keeping such a pointer in a variable beforehand would leave it dangling.
  plat_print("    Next issue: %s, %s, likely as %s%s\n", date_words(s.next.date).c_str(),
             habit_words(s.next.interval).c_str(), s.next.name.c_str(),
             late > 0 ? text_of("; %d day%s overdue", late, late == 1 ? "" : "s").c_str() : "");
}

// Prints what lies in the incoming directories.
void print_incoming(const SetupStatus &s) {
  if (!s.unpacking) {
    plat_print("    Incoming: not read (DecompressNodeListsAndDiffs is not 1)\n");
    return;
  }
  // The two counts are independent: a file can be both known and broken.
  int known = 0;
  int broken = 0;
  for (const StatusIncoming &in : s.incoming) {
    known += in.known ? 1 : 0;
    broken += in.failed ? 1 : 0;
  }
  int count = static_cast<int>(s.incoming.size());
  // No files at all is tested first, because 0 known of 0 would otherwise read ", all known". Five
  // files with three known give ", 3 known, 2 new or changed".
  std::string known_words = count == 0        ? ""
                            : known == count ? ", all known"
                                             : text_of(", %d known, %d new or changed", known,
                                                       count - known);
  plat_print("    Incoming: %d file%s%s; %s; %s\n", count, count == 1 ? "" : "s",
             known_words.c_str(),
             broken == 0 ? "no broken archive"
                         : text_of("%d broken archive%s", broken, broken == 1 ? "" : "s").c_str(),
             s.aside.empty() ? "nothing set aside"
                             : text_of("%d set aside", static_cast<int>(s.aside.size())).c_str());
  // Every failed file is listed, out of date or not; the ending says whether the next run tries it
  // again.
  for (const StatusIncoming &in : s.incoming)
    if (in.failed)
      plat_print("    Broken: %s did not unpack%s\n", in.path.c_str(),
                 in.out_of_date ? "; it is out of date: a list that arrived after it is installed"
                                : "; the next run tries it again");
  for (const StatusAside &a : s.aside)
    plat_print("    Set aside: %s from %s, %s: %s\n", a.name.c_str(), a.incoming.c_str(),
               date_words(a.date).c_str(), a.why.c_str());
}

// Prints the status as text: the first line, then the facts, one line each.
void print_text(const ConfigInfo &settings, const SetupStatus &s) {
  // The summary comes first and alone carries the ■ mark; the facts below it are indented.
  plat_print("■ %s\n", summary(settings, s).c_str());
  print_installed(settings, s);
  print_outputs(s);
  print_last_run(s);
  print_next(s);
  print_incoming(s);
  char clock_line[2 * kTextSize];
  // The clock line is printed only when clock_skew_line has something to say.
  if (clock_skew_line(s.survey, s.plan, clock_line, sizeof clock_line))
    plat_print("    %s\n", clock_line);
  // A record that was read needs no line; only a missing or damaged one is mentioned.
  if (s.loaded == kRecordMissing)
    plat_print("    Record: none yet; the next run writes it.\n");
  else if (s.loaded == kRecordDamaged)
    plat_print("    Record: cut short or garbled; the next run writes it anew.\n");
}

// A string member, or null when it is empty.
void json_text_or_null(JsonText *json, const char *key, const std::string &value) {
  // Empty is how the helpers above say unknown, so a reader of the JSON finds null and need not
  // treat "" as a special case.
  if (value.empty())
    json_null(json, key);
  else
    json_string(json, key, value);
}

// A list's date members: day, year and the calendar date.
void json_date(JsonText *json, const ListDate &date) {
  char iso[16];
  // The members go straight into the object that is open, without one of their own, so the caller
  // must have opened an object and can write only one date into it.
  json_number(json, "day", date.day);
  json_number(json, "year", date.year);
  json_text_or_null(json, "date", iso_date(date.year, date.day, iso, sizeof iso) ? iso : "");
}

// The installed list as a JSON member.
void json_installed(JsonText *json, const SetupStatus &s) {
  // The key is written even without a list, as null, so that the object keeps the same keys in
  // both cases.
  if (!s.survey.have_installed) {
    json_null(json, "installed");
    return;
  }
  const SurveyFile &installed = s.survey.installed;
  json_open(json, "installed", '{');
  json_string(json, "path", installed.file.path);
  std::string network;
  json_text_or_null(json, "network", network_of(installed.first_line, &network) ? network : "");
  json_date(json, installed.file.date);
  // This is the number in the list's first line, while installed.crc is the verdict on it.
  // crc_matches is true for kCrcGood alone, so a missing CRC or an unreadable list gives false
  // just as a wrong one does.
  uint16_t crc = 0;
  if (header_crc_of(installed.first_line.c_str(), &crc))
    json_number(json, "crc", crc);
  else
    json_null(json, "crc");
  json_bool(json, "crc_matches", installed.crc == kCrcGood);
  // The age goes out as it is, negative when the list is dated after the clock's day.
  if (s.survey.today.dated)
    json_number(json, "age_days", s.age);
  else
    json_null(json, "age_days");
  const RecordInstall &i = s.install;
  // Without a record of the installation both runs count as 0, and 0 is written as null. The two
  // pairs must keep the same type, or the braced list of the loop would not compile.
  for (const auto &member : {std::make_pair("arrived_run", s.have_install ? i.arrived_run : 0),
                             std::make_pair("installed_run", s.have_install ? i.installed_run : 0)})
    if (member.second > 0)
      json_number(json, member.first, member.second);
    else
      json_null(json, member.first);
  json_text_or_null(json, "arrived_at", s.have_install ? iso_of(i.arrived_time) : "");
  json_text_or_null(json, "installed_at", s.have_install ? iso_of(i.installed_time) : "");
  json_bool(json, "unfinished", s.plan.completes);
  json_close(json, '}');
}

// The status as one JSON object.
void print_json(const ConfigInfo &settings, const SetupStatus &s) {
  JsonText json;
  // Each json_open from here on needs its json_close with the matching bracket, also on the paths
  // that write null instead of an object.
  json_open(&json, nullptr, '{');
  json_string(&json, "settings_file", settings.SettingsFile);
  // The code this command ends with; the one under "last_run" is that of the run before.
  json_number(&json, "exit_code", s.code);
  json_string(&json, "summary", summary(settings, s));
  // Indexed by s.loaded, so the order must stay that of its values: read, missing, damaged.
  static const char *const kLoads[] = {"read", "missing", "damaged"};
  json_string(&json, "record", kLoads[s.loaded]);
  json_open(&json, "lock", '{');
  // True only when another program holds the lock. A missing temp directory or an unusable lock
  // file gives false here and is told in the summary. A held lock may still have a null holder,
  // when its process is not known.
  json_bool(&json, "held", s.lock == kExitSetupHeld);
  if (s.holder > 0)
    json_number(&json, "holder", s.holder);
  else
    json_null(&json, "holder");
  json_close(&json, '}');
  json_installed(&json, s);
  json_open(&json, "outputs", '[');
  for (const StatusOutput &out : s.outputs) {
    json_open(&json, nullptr, '{');
    json_string(&json, "kind", out.kind == kOutputArchive ? "archive" : "diff");
    json_string(&json, "path", out.path);
    // An output whose list is not known keeps the key "holds", as null.
    if (out.holds.dated) {
      json_open(&json, "holds", '{');
      json_date(&json, out.holds);
      json_close(&json, '}');
    } else {
      json_null(&json, "holds");
    }
    json_string(&json, "state", fault_key(out.fault));
    json_close(&json, '}');
  }
  json_close(&json, ']');
  if (s.record.last_time == 0) {
    json_null(&json, "last_run");
  } else {
    json_open(&json, "last_run", '{');
    json_number(&json, "run", s.record.run);
    json_text_or_null(&json, "at", iso_of(s.record.last_time));
    json_number(&json, "exit_code", s.record.last_code);
    json_close(&json, '}');
  }
  // Once the next issue is known, overdue_days is 0 both when it is not late and when the clock
  // gives no day.
  if (!s.next.known) {
    json_null(&json, "next_issue");
  } else {
    json_open(&json, "next_issue", '{');
    json_date(&json, s.next.date);
    json_number(&json, "interval_days", s.next.interval);
    json_string(&json, "name", s.next.name);
    json_number(&json, "overdue_days", overdue_days(s));
    json_close(&json, '}');
  }
  json_open(&json, "stale", '{');
  json_number(&json, "after_days", settings.StaleAfterDays);
  json_bool(&json, "stale", s.plan.stale_age > 0);
  json_close(&json, '}');
  json_open(&json, "incoming", '{');
  // Tells a directory that was not read from one that was read and found empty, as "files" can be
  // 0 in both cases.
  json_bool(&json, "read", s.unpacking);
  int known = 0;
  for (const StatusIncoming &in : s.incoming) known += in.known ? 1 : 0;
  json_number(&json, "files", static_cast<long long>(s.incoming.size()));
  json_number(&json, "known", known);
  json_open(&json, "broken", '[');
  // The same files as the Broken lines of the text, with out_of_date as a flag in place of their
  // ending.
  for (const StatusIncoming &in : s.incoming)
    if (in.failed) {
      json_open(&json, nullptr, '{');
      json_string(&json, "path", in.path);
      json_bool(&json, "out_of_date", in.out_of_date);
      json_close(&json, '}');
    }
  json_close(&json, ']');
  json_open(&json, "set_aside", '[');
  for (const StatusAside &a : s.aside) {
    json_open(&json, nullptr, '{');
    json_string(&json, "name", a.name);
    json_string(&json, "from", a.incoming);
    // Writes day, year and date beside the name, not in an object of their own as under "holds".
    json_date(&json, a.date);
    json_string(&json, "why", a.why);
    json_close(&json, '}');
  }
  json_close(&json, ']');
  json_close(&json, '}');
  json_close(&json, '}');
  // The text ends with its closing brace, so the line break is added here.
  plat_print("%s\n", json.text.c_str());
}

// The JSON object of a settings file that cannot be used: the same keys,
// and nothing known of the setup.
void print_unusable_json(const char *settings_file, bool missing) {
  JsonText json;
  json_open(&json, nullptr, '{');
  json_string(&json, "settings_file", settings_file);
  json_number(&json, "exit_code", kExitNoIni);
  json_string(&json, "summary", missing ? "The settings file cannot be found or read."
                                        : "The settings cannot be used; razozaz --check shows "
                                          "every mistake.");
  // Together with the keys above and below, these are the top-level keys of print_json in the same
  // order; a key added there belongs here too. "outputs" stays an array, so that a reader can loop
  // over it without a test for null.
  for (const char *key : {"record", "lock", "installed"}) json_null(&json, key);
  json_open(&json, "outputs", '[');
  json_close(&json, ']');
  for (const char *key : {"last_run", "next_issue", "stale", "incoming"}) json_null(&json, key);
  json_close(&json, '}');
  plat_print("%s\n", json.text.c_str());
}

}  // namespace

// The settings are read as a run reads them, their mistakes named in the
// run's lines.
int status_mode(const char *settings_file, bool json) {
  ConfigInfo settings = {};
  CheckReport report = {0, true};
  // The JSON text is all a monitoring agent reads: the lines of a settings
  // file it cannot use give way to the one object that says so.
  bool hold = json && !plat_console_holding();
  // Only a hold begun here is ended here: a quiet run holds the console already, and releasing it
  // now would end that hold before the exit code is known.
  if (hold) plat_console_hold();
  int16_t read = GetConfig(settings_file, &settings, &report);
  // Kept at once, because the console calls that follow may change errno before the reason is
  // printed.
  int reason = errno;
  // Releasing with false drops the held lines. It has to come before the JSON is printed, which
  // would otherwise be held and dropped with them.
  if (hold) plat_console_release(false);
  if (read != kSettingsRead && json) {
    print_unusable_json(settings_file, read == kSettingsNoIni);
    return kExitNoIni;
  }
  // Only a settings file that was not found needs a line here; mistakes inside it were named while
  // GetConfig read it.
  if (read == kSettingsNoIni) print_ini_not_found(settings_file, reason);
  if (read != kSettingsRead) return kExitNoIni;
  // Filled only after the settings were read in full, since the survey goes by the directories and
  // names they give.
  SetupStatus status;
  read_status(settings, &status);
  if (json)
    print_json(settings, status);
  else
    print_text(settings, status);
  // The same number that the JSON gives as "exit_code" at its top level.
  return status.code;
}
