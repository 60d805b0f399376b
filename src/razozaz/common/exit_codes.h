// The exit codes of a run, each with the words of the usage text. Codes 1
// to 6 are also the results of a nodediff application, passed on unchanged.
#pragma once

enum ExitCode {
  kExitOk = 0,             // "Everything OK": a newer list is in place
  kExitNoList = 1,         // "No Node List file found."
  kExitNoDiff = 2,         // "No Node Difference file found."
  kExitWrongDiff = 3,      // "Wrong Node list for Difference file."
  kExitNotWritten = 4,     // "Unable to create temp file."
  kExitBadFirstLine = 5,   // "Invalide first line in new Node List."
  kExitBadCrc = 6,         // "Bad CRC in new Node List."
  kExitNoIni = 7,          // "No INI file found." or settings that cannot be used
  kExitNothingToDo = 8,    // "Nothing to do."
  kExitNotInstalled = 9,   // a new list passed its check but was not packed or moved
  kExitUnpackFailed = 10,  // an incoming file could not be unpacked
  kExitSetupHeld = 11,     // another run holds the lock of this setup
  kExitStale = 12,         // nothing new, and the installed list is older than StaleAfterDays
};

// Exit code of a command line that cannot be read: an unknown option, an
// option without its file, or two that exclude each other.
constexpr int kExitBadCommandLine = kExitNoList;
