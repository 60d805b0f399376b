/*
 * Foretells the next issue from the install history, which must run oldest first because steps are
 * taken between neighbours. The commonest step moves the last day on, and that new day is then
 * written into the newest fitting nodediff name. A step of 0 means no forecast.
 */
#include "next_issue.h"

#include <map>

#include "issue_order.h"
#include "text.h"
#include "wildcard.h"

namespace {

// day in the printf form, as text.
std::string day_text(const char *form, int day) {
  char text[16];
  return format_text(text, sizeof text, form, day) ? text : "";
}

// The commonest step between the days of installs, the later of two as
// common; 0 when no two days differ.
int commonest_step(const std::vector<RecordInstall> &installs) {
  std::map<long long, int> counts;
  long long best = 0;
  for (size_t i = 1; i < installs.size(); ++i) {
    const ListDate &a = installs[i - 1].date;
    const ListDate &b = installs[i].date;
    // Day counts carry the step over a year end: day 360 of 2025 to day 2 of 2026 is 7.
    long long step = day_count(b.year, b.day) - day_count(a.year, a.day);
    // A re-issue of one day is no step; no network waits a year.
    if (step <= 0 || step > 365) continue;
    // best starts at 0, whose count stays 0, so the first valid step wins.
    if (++counts[step] >= counts[best]) best = step;
  }
  return static_cast<int>(best);
}

}  // namespace

std::string name_for_day(const std::string &name, int from_day, int day) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  std::string stem = name.substr(0, dot + 1);
  std::string ext = name.substr(dot + 1);
  // Tried before plain decimal, since 362 fits both forms: NODEDIFF.362 must lead to NODEDIFF.004,
  // not NODEDIFF.4.
  if (ext == day_text("%03d", from_day)) return stem + day_text("%03d", day);
  if (ext == day_text("%d", from_day)) return stem + day_text("%d", day);
  if (ext.size() == 3 && ext.compare(1, 2, day_text("%02d", from_day % 100)) == 0)
    return stem + ext[0] + day_text("%02d", day % 100);
  return "";
}

NextIssue next_issue(const std::vector<RecordInstall> &installs, const char *diff_base) {
  NextIssue next{false, ListDate{false, 0, 0, 0}, commonest_step(installs), ""};
  if (next.interval == 0) return next;
  // A nonzero interval proves at least two installs, so back() exists.
  const ListDate &last = installs.back().date;
  next.known = true;
  next.date = ListDate{true, last.year, last.day, 0};
  add_days(&next.date.year, &next.date.day, next.interval);
  char pattern[kTextSize];
  // A match whose extension does not carry its own day yields an empty name, and the search goes
  // on to older installs.
  if (format_text(pattern, sizeof pattern, "%s.*", diff_base))
    for (size_t i = installs.size(); i-- > 0 && next.name.empty();)
      if (plat_wildcard_match(pattern, installs[i].came_as.c_str()))
        next.name = name_for_day(installs[i].came_as, installs[i].date.day, next.date.day);
  if (next.name.empty()) next.name = std::string(diff_base) + "." + day_text("%03d", next.date.day);
  return next;
}
