/*
 * Follows a diff's edit script only up to its first written line, adding up the lines dropped
 * before it, then takes that line from the diff or the old list.
 */
#include "diff_preview.h"

#include "diff_script.h"
#include "file.h"
#include "file_owner.h"
#include "line_read.h"
#include "shared_open.h"

namespace {

// Reads the line of the list after the first skipped whole lines.
bool list_line_after(const char *list_path, long long skipped, char *line, size_t *length) {
  PlatReader list(open_shared(list_path, "rt"));
  // A list with fewer than skipped lines ends in kLineAtEnd, which gives false.
  return list && move_lines(list.get(), nullptr, skipped) == kLineMoved &&
         read_first_line(list.get(), line, length) == kFirstLineRead;
}

}  // namespace

// Walks the commands until the first one that writes a line.
bool preview_first_line(const char *list_path, const char *diff_path, char *line,
                        size_t *length) {
  PlatReader diff(open_shared(diff_path, "rt"));
  if (!diff) return false;
  bool found = false;
  bool copy_from_list = false;
  long long skipped = 0;
  // The diff's first line is no command, so it is read past.
  if (read_first_line(diff.get(), line, length) == kFirstLineRead) {
    while (read_first_line(diff.get(), line, length) == kFirstLineRead) {
      char letter = line[0];
      if (letter != 'A' && letter != 'C' && letter != 'D') break;
      int32_t count = read_count(line + 1);
      // Such a count moves no lines, so the next line is again a command.
      if (count <= 0) continue;
      if (letter == 'D') {
        skipped += count;
        continue;
      }
      copy_from_list = letter == 'C';
      found = copy_from_list || read_first_line(diff.get(), line, length) == kFirstLineRead;
      break;
    }
  }
  diff.reset();
  // After "D2" and "C5", skipped is 2, and the list's third line overwrites the command still held
  // in line.
  if (found && copy_from_list) found = list_line_after(list_path, skipped, line, length);
  return found;
}
