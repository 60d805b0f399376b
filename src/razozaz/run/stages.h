// The stages of one run after the settings: the installed list, the
// starting list, the chain of nodediffs, installing the new list, and the
// clearing of what is out of date.
#pragma once

#include <vector>

#include "config_info.h"
#include "week_file.h"

// Collects the lists of base name NodeListName at MoveTo, and the file
// NewName there when renaming.
void find_destination_lists(std::vector<WeekFile> *lists);

// Finds into *installed the list installed before this run: with moving
// on, the newest list at MoveTo (NewName there too when renaming);
// otherwise the newest list of the temp directory. Only a list whose
// header gives its date counts. False when there is none.
bool find_installed(WeekFile *installed);

// The list the chain starts from.
struct StartList {
  WeekFile list;
  bool outside_temp;  // it lies at MoveTo and is copied in before it is used
};

// Chooses the starting list: the argument copied into the temp directory
// under its own name, or, without one (argument null), the newest of the
// temp directory's lists and the installed list (null: none). 0; or,
// after a status line saying why, the exit code: 1 when there is no list
// or no date in it, 4 when its copy cannot be written.
int choose_start_list(const char *argument, const WeekFile *installed, StartList *start);

// Copies the list at source into the temp directory under its own file
// name, which goes into copy (255 bytes). 0; or, after a status line with
// the system's reason, 1 (kNoNodelist) when the list cannot be read and 4
// (kNoTempFile) when the copy cannot be written.
int copy_into_temp(const char *source, char *copy);

// What the chain leaves for the rest of the run.
struct ChainResult {
  int ret;                    // the last result of nodediff; 0 before the first
  bool nothing_to_do;         // no nodediff was applied, not even the first
  char last_made[kTextSize];  // the last list made and checked; empty: none
};

// Applies, one after another, each nodediff made for the list before it,
// starting with the starting list; ends after the first result that is
// not 0, or when no diff is left for the last list.
ChainResult run_chain(const StartList &start);

// Installs the newest list of the temp directory after the chain, when it
// is newer than the installed list and has passed its check: packs it and
// moves it as configured. Without an application, a full list newer than
// the installed one is checked and installed so. Fills *now_installed with
// the list installed after the run (false: none) and returns the exit code.
int install_stage(const ChainResult &chain, const WeekFile *installed,
                  WeekFile *now_installed, bool *have_now_installed);

// Moves the list to the destination directory; it leaves the temp
// directory only once a complete copy is there. True when the list is in
// place at the destination.
bool move_stage(const char *list);

// Deletes, as the delete flags say, the nodediffs of the temp directory
// made for lists older than the installed one, and the lists older than
// it in the temp directory and at MoveTo. Incoming directories (when
// unpacking is on), undated files and the kept output of a failed check
// are never touched.
void clear_old_files(const WeekFile &installed);
