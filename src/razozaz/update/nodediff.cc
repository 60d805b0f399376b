#include "nodediff.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "body_crc.h"
#include "config_info.h"
#include "console.h"
#include "diff_check.h"
#include "diff_script.h"
#include "file.h"
#include "file_owner.h"
#include "fs.h"
#include "line_read.h"
#include "nlnames.h"
#include "path.h"
#include "replace.h"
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

// Prints the message of a failed file operation and the system's reason
// for it, and returns result.
int report_reason(int result, const char *message, int reason) {
  plat_print("%s", message);
  print_reason(reason);
  return result;
}

// Writes the new list into the work file: rewinds the list, runs the
// script with its progress, ends the new text with a 0x1A where the old
// one ended so, closes both inputs and finishes the work file, taking the
// CRC of its body into *body as the work file is given its bytes.
// False, with the work file gone and *reason set, when it could not be
// written or closed completely.
bool write_new_list(const ConfigInfo &settings, PlatReader nl, PlatReader nd, PlatReplace *nnl, const char *nodelist,
                    const char *nodediff, BodyCrc *body, int *reason) {
  bool ok = plat_rewind(nl.get()) == 0;
  // The sizes the opens told: the inputs are read as they were then.
  long long list_size = plat_opened_info(nl.get()).size;
  // The new list is at most the old one and all the diff adds, as a rule;
  // space set aside for it at once is found in fewer, larger pieces.
  long long diff_size = plat_opened_info(nd.get()).size;
  if (list_size > 0 && diff_size > 0) plat_reserve(nnl->file, list_size + diff_size);
  body_crc_watch(body, nnl->file);
  plat_print("■ Appling %s to %s: ", nodediff, nodelist);
  PlatProgress progress;
  plat_progress_begin(&progress);
  if (ok) ok = apply_script(nl.get(), nd.get(), nnl->file, list_size, &progress) == kScriptDone;
  // A list whose text a 0x1A ends makes one that ends so too: the bytes
  // the network publishes. The CRC counts the text only.
  if (ok && plat_text_end_marked(nl.get())) {
    body_crc_text_ends(body, plat_tell(nnl->file));
    ok = plat_write(nnl->file, "\x1A", 1) == 1;
  }
  nl.reset();
  nd.reset();
  // When inputs are to be deleted after it, the new list must be on the
  // disk before it is named; without deletions the inputs stay, and a
  // power cut costs only a run again. A full disk may show only when the
  // last buffered bytes go out.
  bool deletes_inputs = flag_on(settings.DeleteOldNodeList) || flag_on(settings.DeleteNodeDiffs);
  if (!ok) plat_replace_abandon(nnl);
  ok = ok && plat_replace_finish(nnl, deletes_inputs);
  *reason = errno;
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
void keep_for_inspection(PlatReplace *work, const char *temp_path) {
  plat_replace_commit(work, temp_path);
}

// Writes into made (255 bytes) the path of the list just named new_list,
// its directory as written and its file name as the disk has it.
void made_name(const char *new_list, char *made) {
  char resolved[kTextSize];
  char name[kTextSize];
  char dir[kTextSize];
  if (plat_resolve(new_list, resolved, sizeof resolved) &&
      plat_file_part(resolved, name, sizeof name) && plat_dir_part(new_list, dir, sizeof dir) &&
      format_text(made, kTextSize, "%s%s", dir, name))
    return;
  copy_text(made, kTextSize, new_list);
}

// Checks the work file and, only when the CRC of the body as written
// matches the one its header carries, gives it the new list's
// day-numbered name. Another run writes an output of its own, so what is
// checked is what is named.
int check_and_rename(const ConfigInfo &settings, PlatReplace *work, const BodyCrc &body, const char *temp_path,
                     const char *nodelist, const char *nodediff, char *made,
                     bool delete_inputs, PlatOwedSync *owed) {
  const char *work_path = work->temp;
  int16_t day = 0;
  uint16_t OLD_CRC = 0;
  NewHeader header = read_new_header(work_path, &day, &OLD_CRC, settings.SharedFileTimeOut);
  if (header == kHeaderNoFile) {
    plat_replace_abandon(work);
    return report_reason(kNoTempFile, kMsgNoTempFile, errno);
  }
  if (header == kHeaderMissing) {
    keep_for_inspection(work, temp_path);
    return report(kBadFirstLine, kMsgBadFirstLine);
  }

  uint16_t NEW_CRC = body_crc_value(&body);
  if (NEW_CRC != OLD_CRC) {
    keep_for_inspection(work, temp_path);
    plat_print("      CRC values don't match, something went wrong!\n");
    print_crc_values(OLD_CRC, NEW_CRC);
    return kBadCrc;
  }

  // The new list's extension takes the form of its old list's: a network
  // that writes NODELIST.362 gets NODELIST.004 after it, not NODELIST.4.
  char new_list[kTextSize];
  const char *base = settings.NewNodeListName;
  if (!make_day_name_in(new_list, sizeof new_list, settings.TempDirectory, base, day,
                        day_form_of(nodelist))) {
    keep_for_inspection(work, temp_path);
    print_day_name_too_long(settings.TempDirectory, base, day);
    return kNoTempFile;
  }
  // Inputs deleted after it need the list on the disk first: its
  // directory is synced at once then.
  bool committed = owed != nullptr && !delete_inputs
                       ? plat_replace_commit_owed(work, new_list, owed)
                       : plat_replace_commit(work, new_list);
  if (!committed) {
    if (!work->unsynced) return report_reason(kNoTempFile, kMsgNoTempFile, errno);
    print_unsynced(new_list, errno);
    return kNoTempFile;
  }
  // The output of an earlier failed application is now out of date.
  plat_remove(temp_path);

  if (delete_inputs && flag_on(settings.DeleteOldNodeList)) remove_input(nodelist, new_list);
  if (delete_inputs && flag_on(settings.DeleteNodeDiffs)) remove_input(nodediff, new_list);
  // The name the list has on the disk: one that matched case-blind (the
  // nodediff itself, named like the list it makes) keeps its letters, and
  // an archiver is handed the name it will find.
  if (made != nullptr) made_name(new_list, made);
  return report(kDiffApplied, kMsgComplete);
}

}  // namespace

// Applies the diff to the list, naming nothing for the caller.
int nodediff(const ConfigInfo &settings, const char *nodelist, const char *nodediff) {
  return nodediff_made(settings, nodelist, nodediff, nullptr, true, nullptr);
}

// Applies the diff to the list through a file of this run's own beside
// "nodelist.tmp" in the temp directory, then checks the result before it
// is named. Two runs at once never write into one file, so neither can
// name a list the other is still writing.
int nodediff_made(const ConfigInfo &settings, const char *nodelist, const char *nodediff,
                  char *made, bool delete_inputs, PlatOwedSync *owed) {
  PlatReader nl(open_shared(nodelist, "rt", settings.SharedFileTimeOut));
  if (!nl) return report_reason(kNoNodelist, kMsgNoNodelist, errno);
  PlatReader nd(open_shared(nodediff, "rt", settings.SharedFileTimeOut));
  if (!nd) return report_reason(kNoNodediff, kMsgNoNodediff, errno);
  if (!first_lines_match(nl.get(), nd.get())) return report(kWrongDiff, kMsgWrongDiff);

  char temp_path[kTextSize];
  PlatReplace work;
  if (!format_text(temp_path, sizeof temp_path, "%s%s", settings.TempDirectory, kKeptOutputName))
    return report(kNoTempFile, kMsgNoTempFile);
  if (!plat_replace_begin(&work, temp_path, "wt"))
    return report_reason(kNoTempFile, kMsgNoTempFile, errno);

  int reason = 0;
  BodyCrc body;
  if (!write_new_list(settings, std::move(nl), std::move(nd), &work, nodelist, nodediff, &body, &reason)) {
    // Ends the line of the percentage before the message.
    plat_print("\n");
    return report_reason(kNoTempFile, kMsgNoTempFile, reason);
  }
  plat_print("\n    Checking New Node List...\n");
  return check_and_rename(settings, &work, body, temp_path, nodelist, nodediff, made, delete_inputs,
                          owed);
}
