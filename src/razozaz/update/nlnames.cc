#include "nlnames.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "config_info.h"
#include "console.h"
#include "file.h"
#include "file_owner.h"
#include "fs.h"
#include "issue_order.h"
#include "path.h"
#include "shared_open.h"
#include "text.h"

// Reads the day number after "Day number" and the year after the second
// comma of the list's first line.
int16_t GetNLDay(const char *NLName, int16_t &day, int16_t &year, int32_t time_out) {
  PlatReader list(open_shared(NLName, "rt", time_out));
  if (!list) return 1;
  char line[kTextSize];
  if (plat_gets(list.get(), line, sizeof line) == nullptr) return 1;
  return parse_nl_day(line, day, year);
}

bool network_of(const std::string &first_line, std::string *name) {
  const std::string lead = ";A ";
  size_t end = first_line.find(" Nodelist for");
  if (first_line.compare(0, lead.size(), lead) != 0 || end == std::string::npos) {
    // Some networks write "NODELIST" or "nodelist": the marker is found
    // without regard to case.
    std::string lower = first_line;
    for (char &c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    end = lower.find(" nodelist for");
    if (lower.compare(0, lead.size(), ";a ") != 0 || end == std::string::npos) return false;
  }
  name->clear();
  for (size_t i = lead.size(); i < end; ++i) {
    unsigned char c = static_cast<unsigned char>(first_line[i]);
    if (isspace(c)) {
      if (!name->empty() && name->back() != ' ') *name += ' ';
      continue;
    }
    *name += static_cast<char>(tolower(c));
  }
  if (!name->empty() && name->back() == ' ') name->pop_back();
  return !name->empty();
}

// Reads the day after "Day number" and the year after the second comma.
int16_t parse_nl_day(const char *line, int16_t &day, int16_t &year) {
  const char *marker = strstr(line, "Day number");
  if (marker == nullptr) return 1;
  day = static_cast<int16_t>(strtol(marker + strlen("Day number"), nullptr, 10));
  const char *first_comma = strchr(line, ',');
  const char *second_comma =
      first_comma == nullptr ? nullptr : strchr(first_comma + 1, ',');
  if (second_comma == nullptr) return 1;
  year = static_cast<int16_t>(strtol(second_comma + 1, nullptr, 10));
  return 0;
}

// Moves the pair change days on; the length of the year in which the day
// is counted decides whether it passes into the next one.
void AddDay(int16_t &year, int16_t &day, int16_t change) { add_days(&year, &day, change); }

// Writes the plain decimal day-numbered name, refusing one that does not fit.
bool make_day_name(char *name, size_t size, const char *dir, const char *base,
                   int day) {
  return format_text(name, size, "%s%s.%i", dir, base, day);
}

// Reads the form from the extension: the text after the last dot of the
// last component.
DayForm day_form_of(const char *path) {
  const char *name = path;
  for (const char *p = path; *p != '\0'; ++p)
    if (plat_is_separator(*p)) name = p + 1;
  const char *dot = strrchr(name, '.');
  if (dot == nullptr || strlen(dot + 1) != 3) return kDayPlain;
  for (const char *p = dot + 1; *p != '\0'; ++p)
    if (*p < '0' || *p > '9') return kDayPlain;
  return kDayThreeDigits;
}

// Writes the name in the form asked for, refusing one that does not fit.
bool make_day_name_in(char *name, size_t size, const char *dir, const char *base, int day,
                      DayForm form) {
  if (form == kDayThreeDigits) return format_text(name, size, "%s%s.%03i", dir, base, day);
  return make_day_name(name, size, dir, base, day);
}

bool installed_list_name(const ConfigInfo &settings, const char *dir, int day, DayForm form,
                         char *path) {
  if (flag_on(settings.MoveNNL) && flag_on(settings.RenameWithMove))
    return format_text(path, kTextSize, "%s%s", settings.MoveTo, settings.NewName);
  return make_day_name_in(path, kTextSize, dir, settings.NewNodeListName, day, form);
}

bool hub_diff_dir(const ConfigInfo &settings, char *dir) {
  size_t length = strlen(settings.MakeNodeDiffTo);
  if (length == 0) return false;
  bool ends = plat_is_separator(settings.MakeNodeDiffTo[length - 1]);
  return format_text(dir, kTextSize, "%s%s", settings.MakeNodeDiffTo, ends ? "" : "/");
}

void hub_diff_base(const ConfigInfo &settings, char *base) {
  const char *name = settings.MakeNodeDiffName;
  if (name[0] == '\0')
    name = equal_nocase(settings.NodeDiffName, settings.NodeListName) ||
                   equal_nocase(settings.NodeDiffName, settings.NewNodeListName)
               ? "NODEDIFF"
               : settings.NodeDiffName;
  copy_text(base, kTextSize, name);
}

// Reads the letter from previous's extension: a letter from D to I and
// the day's last two digits. Each re-issue gets a name of its own, so that
// a node that missed the nodediff of one re-issue still finds it beside
// the next.
char reissue_letter(const char *previous, int day) {
  const char *dot = strrchr(previous, '.');
  char digits[3];
  if (dot == nullptr || strlen(dot + 1) != 3 ||
      !format_text(digits, sizeof digits, "%02d", day % 100) || strcmp(dot + 2, digits) != 0)
    return 'D';
  char letter = static_cast<char>(toupper(static_cast<unsigned char>(dot[1])));
  if (letter < 'D' || letter > 'I') return 'D';
  return letter == 'I' ? 'I' : static_cast<char>(letter + 1);
}

bool hub_diff_name(const ConfigInfo &settings, int day, DayForm form, char letter, char *path) {
  char dir[kTextSize];
  char base[kTextSize];
  if (!hub_diff_dir(settings, dir)) return false;
  hub_diff_base(settings, base);
  if (letter != '\0') return format_text(path, kTextSize, "%s%s.%c%02d", dir, base, letter, day % 100);
  return make_day_name_in(path, kTextSize, dir, base, day, form);
}

// Prints the status line for a day-numbered name too long for a path.
void print_day_name_too_long(const char *dir, const char *base, int day) {
  plat_print("■ Name too long for a path (over 254 characters): %s%s.%i\n", dir,
             base, day);
}
