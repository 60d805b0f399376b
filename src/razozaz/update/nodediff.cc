#include "nodediff.h"

#include <cstdint>
#include <cstring>

#include "config_info.h"
#include "console.h"
#include "diff_check.h"
#include "diff_script.h"
#include "file.h"
#include "fs.h"
#include "line_read.h"
#include "nlnames.h"
#include "path.h"
#include "shared_open.h"
#include "text.h"
#include "week_file.h"

namespace {

const char kMsgComplete[] = "    Complete!\n";
const char kMsgNoNodelist[] = "■ Could not access the nodelist!\n";
const char kMsgNoNodediff[] = "■ Could not access the nodediff!\n";
const char kMsgWrongDiff[] = "■ Wrong version of the diff for the list!\n";
const char kMsgNoTempFile[] = "■ Could not open temp file!\n";
const char kMsgBadFirstLine[] = "      Error in new nodelist.";

// Prints the message of result and returns result.
int report(int result, const char *message) {
  plat_print("%s", message);
  return result;
}

// Writes the new list into the temp file: rewinds the list, runs the
// script with its progress, and closes all three files. False when the
// temp file could not be written or closed completely.
bool write_new_list(PlatFile *nl, PlatFile *nd, PlatFile *nnl, const char *nodelist,
                    const char *nodediff) {
  bool ok = plat_rewind(nl) == 0;
  long long list_size = plat_size(nl);
  plat_print("■ Appling %s to %s: ", nodediff, nodelist);
  PlatProgress progress;
  plat_progress_begin(&progress);
  if (ok) ok = apply_script(nl, nd, nnl, list_size, &progress) == kScriptDone;
  plat_close(nl);
  plat_close(nd);
  // When inputs are to be deleted after it, the new list must be on the
  // disk before it is named; without deletions the inputs stay, and a
  // power cut costs only a run again. A full disk may show only when the
  // last buffered bytes go out.
  bool deletes_inputs = flag_on(CI.DeleteNL) || flag_on(CI.DeleteND);
  if (ok && deletes_inputs && plat_sync(nnl) != 0) ok = false;
  if (plat_close(nnl) != 0) ok = false;
  plat_progress_end(&progress);
  return ok;
}

// Deletes path after a successful application, unless it is the new list
// itself (a list that bears the new list's name was replaced by it).
void remove_input(const char *path, const char *new_list) {
  if (plat_same_file(path, new_list)) return;
  plat_remove(path);
}

// Keeps an output that failed its check for inspection under the temp
// file's name; where that cannot be, the output goes.
void keep_for_inspection(const char *work_path, const char *temp_path) {
  if (plat_rename(work_path, temp_path) != 0) plat_remove(work_path);
}

// Checks the output in work_path and, only when its CRC matches the one
// its header carries, gives it the new list's day-numbered name. Another
// run writes an output of its own, so what is checked is what is named.
int check_and_rename(const char *work_path, const char *temp_path, const char *nodelist,
                     const char *nodediff, char *made) {
  int16_t day = 0;
  uint16_t OLD_CRC = 0;
  NewHeader header = read_new_header(work_path, &day, &OLD_CRC);
  if (header == kHeaderNoFile) {
    plat_remove(work_path);
    return report(kNoTempFile, kMsgNoTempFile);
  }
  if (header == kHeaderMissing) {
    keep_for_inspection(work_path, temp_path);
    return report(kBadFirstLine, kMsgBadFirstLine);
  }

  uint16_t NEW_CRC = 0;
  if (!crc_after_header(work_path, &NEW_CRC)) {
    plat_remove(work_path);
    return report(kNoTempFile, kMsgNoTempFile);
  }
  if (NEW_CRC != OLD_CRC) {
    keep_for_inspection(work_path, temp_path);
    plat_print("      CRC values don't match, something went wrong!\n");
    plat_print("           Embeded CRC: %ui\n", static_cast<unsigned>(OLD_CRC));
    plat_print("        Calculated CRC: %ui\n", static_cast<unsigned>(NEW_CRC));
    return kBadCrc;
  }

  char new_list[kTextSize];
  if (!make_day_name(new_list, sizeof new_list, CI.TempDir, CI.NNLName, day)) {
    keep_for_inspection(work_path, temp_path);
    print_day_name_too_long(CI.TempDir, CI.NNLName, day);
    return kNoTempFile;
  }
  if (plat_rename(work_path, new_list) != 0) {
    plat_remove(work_path);
    return report(kNoTempFile, kMsgNoTempFile);
  }
  // The output of an earlier failed application is now out of date.
  plat_remove(temp_path);

  if (flag_on(CI.DeleteNL)) remove_input(nodelist, new_list);
  if (flag_on(CI.DeleteND)) remove_input(nodediff, new_list);
  if (made != nullptr) copy_text(made, kTextSize, new_list);
  return report(kDiffApplied, kMsgComplete);
}

}  // namespace

// Applies the diff to the list, naming nothing for the caller.
int nodediff(const char *nodelist, const char *nodediff) {
  return nodediff_made(nodelist, nodediff, nullptr);
}

// Applies the diff to the list through a file of this run's own beside
// "nodelist.tmp" in the temp directory, then checks the result before it
// is named. Two runs at once never write into one file, so neither can
// name a list the other is still writing.
int nodediff_made(const char *nodelist, const char *nodediff, char *made) {
  PlatFile *nl = open_shared(nodelist, "rt");
  if (nl == nullptr) return report(kNoNodelist, kMsgNoNodelist);
  PlatFile *nd = open_shared(nodediff, "rt");
  if (nd == nullptr) {
    plat_close(nl);
    return report(kNoNodediff, kMsgNoNodediff);
  }
  if (!first_lines_match(nl, nd)) {
    plat_close(nl);
    plat_close(nd);
    return report(kWrongDiff, kMsgWrongDiff);
  }

  char temp_path[kTextSize];
  // Room for the hidden name beside a temp path of full length.
  char work_path[2 * kTextSize];
  PlatFile *nnl = nullptr;
  if (format_text(temp_path, sizeof temp_path, "%snodelist.tmp", CI.TempDir))
    nnl = plat_open_temp_beside(temp_path, "wt", work_path, sizeof work_path);
  if (nnl == nullptr) {
    plat_close(nl);
    plat_close(nd);
    return report(kNoTempFile, kMsgNoTempFile);
  }

  if (!write_new_list(nl, nd, nnl, nodelist, nodediff)) {
    plat_remove(work_path);
    // Ends the line of the percentage before the message.
    plat_print("\n");
    return report(kNoTempFile, kMsgNoTempFile);
  }
  plat_print("\n    Checking New Node List...\n");
  return check_and_rename(work_path, temp_path, nodelist, nodediff, made);
}
