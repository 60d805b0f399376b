// The settings record of one run, filled once from the settings file and
// passed to every stage: section Options, the archivers the file defines,
// and the file they came from.
#pragma once

#include <cstdint>

// Every text member holds at most 254 characters and its terminating zero.
constexpr int kTextSize = 255;

// The record of the setup that runs keep in the temp directory, beside
// the lock file; no incoming file or archive member may take its name.
constexpr char kRecordName[] = "razozaz.rec";

// The copy a hub keeps in the temp directory of the list its latest
// nodediff is made from, so that the nodediff can be made again; no
// incoming file or archive member may take its name either.
constexpr char kKeptBaseName[] = "razozaz.base";

// The most entries of section Archivers that are read (1, 2, ... up to the
// first missing number); a setup lists a handful.
constexpr int kMostArchivers = 32;

// The templates of a definition, the signature keys and the room a
// packing archiver's name has.
constexpr int kSignatureKeys = 4;
constexpr int kPackerNameSize = 30;

// One archiver definition: the section that an entry of Archivers names.
struct ArchiverDefinition {
  char name[kTextSize];            // the section's name as the entry gives it; empty: none
  int32_t AS[kSignatureKeys];      // the signature bytes; -1 matches any byte
  bool signature_read;             // every AS key stored a value; else it matches no file
  char Uncompress[kTextSize];      // the command templates; empty: not defined
  char Compress[kTextSize];
  char Comment[kTextSize];
};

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
  char MakeNodeDiffName[kTextSize];         // base name of those nodediffs; empty: the default
  uint8_t StaleAfterDays;                   // days the installed list may age while nothing new
                                            // arrives before a quiet run ends 12; 0: never

  // Not keys of Options: where they were read, and the archivers defined.
  char SettingsFile[kTextSize];             // the settings file, as named
  int ArchiverCount;                        // entries of Archivers before the first gap
  ArchiverDefinition Archivers[kMostArchivers];  // in the order of their numbers
  ArchiverDefinition Packer;                // the one NNLArchiver names; name empty: none
};

// A flag counts as on only when it holds exactly 1.
inline bool flag_on(uint8_t flag) { return flag == 1; }

// The share flag every open passes: deny none.
constexpr int kShareDenyNone = 0x40;
