#include "setup_record.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "path_key.h"
#include "content_hash.h"
#include "file.h"
#include "file_owner.h"
#include "replace.h"
#include "shared_open.h"
#include "text.h"

namespace {

// The first line of every record of this version; a record of the
// versions before it (the first held no outputs and no last run, neither
// the issues' clock nor the installs) is read as well, any other is
// rebuilt.
constexpr char kVersionLine[] = "razozaz record 3";
constexpr char kEarlierVersionLines[][20] = {"razozaz record 1", "razozaz record 2"};

// A record larger than this is no record of a setup.
constexpr long long kMostRecordBytes = 4 * 1024 * 1024;

// Writes text with tab, line end and backslash escaped, so that a field
// never splits a line.
void put_escaped(std::string *out, const std::string &text) {
  for (char c : text) {
    switch (c) {
      case '\t': *out += "\\t"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\\': *out += "\\\\"; break;
      default: *out += c;
    }
  }
}

// Reads an escaped field back; false for an escape this writer never makes.
bool get_escaped(const std::string &field, std::string *out) {
  out->clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      *out += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case 't': *out += '\t'; break;
      case 'n': *out += '\n'; break;
      case 'r': *out += '\r'; break;
      case '\\': *out += '\\'; break;
      default: return false;
    }
  }
  return true;
}

// Splits a line at its tabs.
std::vector<std::string> split_tabs(const std::string &line) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (;;) {
    size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) return fields;
    from = tab + 1;
  }
}

// Reads a whole field as a decimal number; false for anything else.
bool get_number(const std::string &field, long long *value) {
  if (field.empty() || field.size() > 20) return false;
  char *end = nullptr;
  errno = 0;
  *value = strtoll(field.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && (isdigit(static_cast<unsigned char>(field[0])) ||
                                        (field[0] == '-' && field.size() > 1));
}

// Reads a whole field as a 16-bit number.
bool get_short(const std::string &field, int16_t *value) {
  long long n = 0;
  if (!get_number(field, &n) || n < -32768 || n > 32767) return false;
  *value = static_cast<int16_t>(n);
  return true;
}

// Reads a whole field as a hash of sixteen hex digits.
bool get_hash(const std::string &field, uint64_t *hash) {
  if (field.size() != 16) return false;
  char *end = nullptr;
  *hash = strtoull(field.c_str(), &end, 16);
  return *end == '\0' && isxdigit(static_cast<unsigned char>(field[0]));
}

// Reads the flag fields "0" and "1".
bool get_flag(const std::string &field, bool *flag) {
  if (field != "0" && field != "1") return false;
  *flag = field == "1";
  return true;
}

// Reads a date from its three fields: dated, year, day.
bool get_date(const std::vector<std::string> &f, size_t at, ListDate *date) {
  *date = ListDate{false, 0, 0, 0};
  return get_flag(f[at], &date->dated) && get_short(f[at + 1], &date->year) &&
         get_short(f[at + 2], &date->day);
}

// Reads an arrival from its two fields: run, time.
bool get_arrival(const std::vector<std::string> &f, size_t at, ArrivalOrder *arrived) {
  return get_number(f[at], &arrived->run) && get_number(f[at + 1], &arrived->time);
}

// The words of the kinds of outputs, in the order of OutputKind.
const char *const kOutputWords[] = {"list", "archive", "diff", "base"};

// Reads a "made" line: kind, path, size, time, hash, issue, then an
// archive's member and its hash, or a nodediff's list it is made for.
bool read_output(const std::vector<std::string> &f, SetupRecord *record) {
  RecordOutput out{};
  size_t fields[] = {7, 9, 8, 7};
  int kind = -1;
  for (int k = 0; k < 4; ++k)
    if (f[1] == kOutputWords[k]) kind = k;
  if (kind < 0 || f.size() != fields[kind]) return false;
  out.kind = static_cast<OutputKind>(kind);
  if (!get_escaped(f[2], &out.path) || !get_number(f[3], &out.size) ||
      !get_number(f[4], &out.mtime) || !get_hash(f[5], &out.hash) ||
      !get_escaped(f[6], &out.issue) || out.issue.empty())
    return false;
  if (out.kind == kOutputArchive &&
      (!get_escaped(f[7], &out.member) || !get_hash(f[8], &out.member_hash)))
    return false;
  if (out.kind == kOutputDiff && (!get_escaped(f[7], &out.from_issue) || out.from_issue.empty()))
    return false;
  record->outputs.push_back(out);
  return true;
}

// Reads an "installed" line: date, when it arrived and was installed,
// the name it came as and its first line.
bool read_install(const std::vector<std::string> &f, SetupRecord *record) {
  RecordInstall install{};
  if (f.size() != 10 || !get_date(f, 1, &install.date) || !get_number(f[4], &install.arrived_run) ||
      !get_number(f[5], &install.arrived_time) || !get_number(f[6], &install.installed_run) ||
      !get_number(f[7], &install.installed_time) || !get_escaped(f[8], &install.came_as) ||
      !get_escaped(f[9], &install.first_line) || install.first_line.empty() ||
      record->installs.size() == kMostInstalls)
    return false;
  record->installs.push_back(install);
  return true;
}

// Reads one entry line into record, of this version or, when earlier, of
// one before it; false when it is not one.
bool read_entry(const std::string &line, bool earlier, SetupRecord *record) {
  std::vector<std::string> f = split_tabs(line);
  if (f[0] == "run" && f.size() == 2) return get_number(f[1], &record->run);
  if (f[0] == "file" && f.size() == 8) {
    RecordFile file{};
    if (!get_escaped(f[1], &file.path) || !get_number(f[2], &file.size) ||
        !get_number(f[3], &file.mtime) || !get_hash(f[4], &file.hash) ||
        !get_arrival(f, 5, &file.arrived) || (f[7] != "ok" && f[7] != "failed"))
      return false;
    file.failed = f[7] == "failed";
    record->files.push_back(file);
    return true;
  }
  if (f[0] == "held" && f.size() == 9 && !record->files.empty()) {
    RecordMember member{};
    long long crc = 0;
    if (!get_escaped(f[1], &member.name) || (f[2] != "list" && f[2] != "diff") ||
        !get_date(f, 3, &member.date) || !get_number(f[6], &crc) || crc < 0 || crc > 9 ||
        !get_hash(f[7], &member.hash) || !get_escaped(f[8], &member.first_line))
      return false;
    member.kind = f[2] == "diff" ? kWeekDiff : kWeekList;
    member.crc = static_cast<int>(crc);
    record->files.back().members.push_back(member);
    return true;
  }
  if (f[0] == "made" && f.size() >= 7) return read_output(f, record);
  if (f[0] == "last" && f.size() == 3) {
    long long code = 0;
    if (!get_number(f[1], &record->last_time) || !get_number(f[2], &code) || code < 0 ||
        code > 255)
      return false;
    record->last_code = static_cast<int>(code);
    return true;
  }
  if (f[0] == "installed" && !earlier) return read_install(f, record);
  // An issue's clock came with this version, before its first line.
  size_t fields = earlier ? 8 : 9;
  if (f[0] == "issue" && f.size() == fields) {
    RecordIssue issue{};
    if (!get_date(f, 1, &issue.date) || !get_arrival(f, 4, &issue.arrived) ||
        !get_flag(f[6], &issue.installed) || (!earlier && !get_number(f[7], &issue.seen)) ||
        !get_escaped(f[fields - 1], &issue.first_line) || issue.first_line.empty())
      return false;
    record->issues.push_back(issue);
    return true;
  }
  return false;
}

// Reads the record's text; false for anything but a whole record of this
// version.
bool read_text(const std::string &text, SetupRecord *record) {
  size_t from = 0;
  bool first = true;
  bool earlier = false;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) return false;  // cut short inside a line
    std::string line = text.substr(from, end - from);
    from = end + 1;
    if (first) {
      earlier = line == kEarlierVersionLines[0] || line == kEarlierVersionLines[1];
      if (line != kVersionLine && !earlier) return false;
      first = false;
    } else if (line.compare(0, 4, "end\t") == 0) {
      // The end line carries the hash of all before it: a record changed
      // in any byte is not believed.
      uint64_t hash = 0;
      const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text.data());
      return get_hash(line.substr(4), &hash) && from == text.size() &&
             hash == hash_add(kHashStart, bytes, end - line.size());
    } else if (!read_entry(line, earlier, record)) {
      return false;
    }
  }
  return false;  // no end line: cut short
}

// Hex of a hash, sixteen digits.
std::string hex_of(uint64_t hash) {
  char text[20];
  snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The three fields of a date.
std::string date_fields(const ListDate &date) {
  return std::string(date.dated ? "1" : "0") + "\t" + std::to_string(date.year) + "\t" +
         std::to_string(date.day);
}

// The two fields of an arrival.
std::string arrival_fields(const ArrivalOrder &arrived) {
  return std::to_string(arrived.run) + "\t" + std::to_string(arrived.time);
}

// The whole text of the record.
std::string record_text(const SetupRecord &record) {
  std::string text = std::string(kVersionLine) + "\nrun\t" + std::to_string(record.run) + "\n";
  for (const RecordFile &file : record.files) {
    text += "file\t";
    put_escaped(&text, file.path);
    text += "\t" + std::to_string(file.size) + "\t" + std::to_string(file.mtime) + "\t" +
            hex_of(file.hash) + "\t" + arrival_fields(file.arrived) +
            (file.failed ? "\tfailed\n" : "\tok\n");
    for (const RecordMember &m : file.members) {
      text += "held\t";
      put_escaped(&text, m.name);
      text += std::string(m.kind == kWeekDiff ? "\tdiff\t" : "\tlist\t") + date_fields(m.date) +
              "\t" + std::to_string(m.crc) + "\t" + hex_of(m.hash) + "\t";
      put_escaped(&text, m.first_line);
      text += "\n";
    }
  }
  for (const RecordIssue &issue : record.issues) {
    text += "issue\t" + date_fields(issue.date) + "\t" + arrival_fields(issue.arrived) +
            (issue.installed ? "\t1\t" : "\t0\t") + std::to_string(issue.seen) + "\t";
    put_escaped(&text, issue.first_line);
    text += "\n";
  }
  for (const RecordInstall &install : record.installs) {
    text += "installed\t" + date_fields(install.date) + "\t" +
            std::to_string(install.arrived_run) + "\t" + std::to_string(install.arrived_time) +
            "\t" + std::to_string(install.installed_run) + "\t" +
            std::to_string(install.installed_time) + "\t";
    put_escaped(&text, install.came_as);
    text += "\t";
    put_escaped(&text, install.first_line);
    text += "\n";
  }
  for (const RecordOutput &out : record.outputs) {
    text += std::string("made\t") + kOutputWords[out.kind] + "\t";
    put_escaped(&text, out.path);
    text += "\t" + std::to_string(out.size) + "\t" + std::to_string(out.mtime) + "\t" +
            hex_of(out.hash) + "\t";
    put_escaped(&text, out.issue);
    if (out.kind == kOutputArchive) {
      text += "\t";
      put_escaped(&text, out.member);
      text += "\t" + hex_of(out.member_hash);
    } else if (out.kind == kOutputDiff) {
      text += "\t";
      put_escaped(&text, out.from_issue);
    }
    text += "\n";
  }
  if (record.last_time != 0)
    text += "last\t" + std::to_string(record.last_time) + "\t" +
            std::to_string(record.last_code) + "\n";
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text.data());
  return text + "end\t" + hex_of(hash_add(kHashStart, bytes, text.size())) + "\n";
}

}  // namespace

bool record_path(const ConfigInfo &settings, char *out) {
  return format_text(out, kTextSize, "%s%s", settings.TempDirectory, kRecordName);
}

RecordLoad load_record(const char *path, SetupRecord *record) {
  *record = SetupRecord{};
  PlatReader f(plat_open(path, "rbn"));
  if (!f) return errno == ENOENT ? kRecordMissing : kRecordDamaged;
  long long size = plat_opened_info(f.get()).size;
  if (size < 0 || size > kMostRecordBytes) return kRecordDamaged;
  std::string text(static_cast<size_t>(size), '\0');
  if (size > 0 && plat_read(f.get(), &text[0], text.size()) != text.size()) return kRecordDamaged;
  if (read_text(text, record)) return kRecordRead;
  *record = SetupRecord{};
  return kRecordDamaged;
}

RecordLoad load_setup_record(const ConfigInfo &settings, SetupRecord *record) {
  char path[kTextSize];
  if (!record_path(settings, path)) {
    *record = SetupRecord{};
    return kRecordDamaged;
  }
  RecordLoad loaded = load_record(path, record);
  // A setup's first run has no record: the log says so, the console, where
  // it would be news only once, does not.
  char missing[kTextSize + 96];
  if (loaded == kRecordMissing &&
      format_text(missing, sizeof missing,
                  "■ There is no record %s of earlier runs; the run decides without it "
                  "and writes it.",
                  path))
    plat_log_line(missing);
  if (loaded == kRecordDamaged)
    plat_print("■ The record %s is cut short or garbled; the run decides without it and "
               "writes it anew.\n",
               path);
  return loaded;
}

bool save_record(const char *path, const SetupRecord &record, PlatOwedSync *owed) {
  PlatOwedSync none{};
  PlatOwedSync *sync = owed != nullptr ? owed : &none;
  std::string text = record_text(record);
  PlatReplace work{};
  bool saved = plat_replace_begin(&work, path, "wb");
  if (saved && plat_write(work.file, text.data(), text.size()) != text.size()) saved = false;
  // The record itself is on the disk before it is named.
  if (saved) saved = plat_replace_finish(&work, true) && plat_replace_commit_owed(&work, path, sync);
  int reason = errno;
  if (!saved) plat_replace_abandon(&work);
  // What was put in place before is kept by this sync even when the
  // record could not be written.
  char named[kTextSize];
  bool other = sync->dir[0] != '\0' && strcmp(sync->named, path) != 0 &&
               copy_text(named, sizeof named, sync->named);
  if (!plat_pay_sync(sync)) {
    reason = errno;
    if (other) print_unsynced(named, reason);
    saved = false;
  }
  if (!saved) {
    plat_print("■ Could not write the record %s; the next run decides without it!\n", path);
    print_reason(reason);
  }
  return saved;
}

const RecordFile *record_file(const SetupRecord &record, const char *path) {
  for (const RecordFile &file : record.files)
    if (plat_same_key(file.path.c_str(), path)) return &file;
  return nullptr;
}

const RecordIssue *record_issue(const SetupRecord &record, const std::string &first_line) {
  for (const RecordIssue &issue : record.issues)
    if (issue.first_line == first_line) return &issue;
  return nullptr;
}

const RecordIssue *installed_issue(const SetupRecord &record) {
  const RecordIssue *found = nullptr;
  for (const RecordIssue &issue : record.issues)
    if (issue.installed &&
        (found == nullptr ||
         later_issue(IssueKey{&issue.date, &issue.first_line, -1, issue.arrived},
                     IssueKey{&found->date, &found->first_line, -1, found->arrived})))
      found = &issue;
  return found;
}

const RecordOutput *record_output(const SetupRecord &record, OutputKind kind) {
  for (const RecordOutput &out : record.outputs)
    if (out.kind == kind) return &out;
  return nullptr;
}

void note_issue(SetupRecord *record, const std::string &first_line, const ListDate &date,
                const ArrivalOrder &arrived, long long seen) {
  if (!date.dated || first_line.empty() || record_issue(*record, first_line) != nullptr) return;
  record->issues.push_back(
      {first_line, ListDate{true, date.year, date.day, 0}, arrived, false, seen});
}

void note_installed(SetupRecord *record, const std::string &first_line, const ListDate &date) {
  std::vector<RecordIssue> kept;
  for (RecordIssue &issue : record->issues) {
    if (compare_dates(issue.date, date) < 0) continue;
    issue.installed = issue.first_line == first_line;
    kept.push_back(issue);
  }
  record->issues = kept;
}

void note_install(SetupRecord *record, const RecordInstall &install) {
  std::vector<RecordInstall> &installs = record->installs;
  if (!installs.empty() && installs.back().first_line == install.first_line) return;
  installs.push_back(install);
  if (installs.size() > kMostInstalls)
    installs.erase(installs.begin(), installs.end() - static_cast<long>(kMostInstalls));
}
