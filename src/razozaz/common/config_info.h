// The settings record of one run, filled once from the settings file.
#pragma once

#include <cstdint>

// Every text member holds at most 254 characters and its terminating zero.
constexpr int kTextSize = 255;

// The record of the setup that runs keep in the temp directory, beside
// the lock file; no incoming file or archive member may take its name.
constexpr char kRecordName[] = "razozaz.rec";

struct ConfigInfo {
  int16_t SharedFileTimeOut;                // seconds the shared open waits; 0 or less: no limit
  char TempDirectory[kTextSize];            // where lists and diffs are worked on
  uint8_t DecompressNodeListsAndDiffs;      // run the unpack stage
  char PathToDiffs[kTextSize];              // where nodediffs arrive
  char PathToLists[kTextSize];              // where node lists arrive
  uint8_t DeleteNodeDiffs;                  // delete a nodediff once applied
  uint8_t DeleteOldNodeList;                // delete the list a nodediff was applied to
  uint8_t ArchiveNewNodeList;               // run the packing stage
  char NewNodeListArchiveName[kTextSize];   // the archive the packing stage makes
  uint8_t DeleteNNLArchiveIfExists;         // replace an existing archive
  char NNLCommentFile[kTextSize];           // comment file for the archive; empty: none
  uint8_t NNLArchiver;                      // packing archiver's number in [Archivers]
  uint8_t MoveNNL;                          // run the move stage
  char MoveTo[kTextSize];                   // destination directory of the move stage
  uint8_t OverwriteExisting;                // the move replaces an existing file
  uint8_t RenameWithMove;                   // the move gives the list the name NewName
  char NewName[kTextSize];                  // the list's name at the destination
  char NodeListName[kTextSize];             // base name of node lists
  char NodeDiffName[kTextSize];             // base name of nodediffs
  char NewNodeListName[kTextSize];          // base name of the new list
  char LogFile[kTextSize];                  // the log every run appends to; empty: none
  int16_t ArchiverTimeOut;                  // seconds an archiver may run; 0 or less: no limit
  char MakeNodeDiffTo[kTextSize];           // where each new list's nodediff is written; empty: none
};

// The one settings record; all zeros at start.
extern ConfigInfo CI;

// A flag counts as on only when it holds exactly 1.
inline bool flag_on(uint8_t flag) { return flag == 1; }

// The share flag every open passes: deny none.
constexpr int kShareDenyNone = 0x40;
