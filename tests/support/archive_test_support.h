// Test helpers for the archive stages: the archiver definitions of the
// example settings (on Windows those of the Windows example, with 7-Zip's
// 7za.exe), and the real archivers run through the command interpreter. A
// test that needs an archiver that is not installed is skipped, saying
// what to install.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "programs.h"
#include "scratch.h"

// The example settings of this system: examples/razozaz.ini, or on
// Windows examples/razozaz-windows.ini.
inline std::string example_ini_path() {
#if defined(_WIN32)
  return std::string(RAZOZAZ_SOURCE_DIR) + "/examples/razozaz-windows.ini";
#else
  return std::string(RAZOZAZ_SOURCE_DIR) + "/examples/razozaz.ini";
#endif
}

// The archiver part of the example settings: [Archivers] and the
// definitions of ZIP, ARC and ARJ, as the tests use them.
inline std::string example_archivers() {
  std::string example = read_file(example_ini_path());
  size_t start = example.find("; ---- Archivers ----");
  EXPECT_NE(std::string::npos, start) << example_ini_path() << " has no archiver part";
  return start == std::string::npos ? std::string() : example.substr(start);
}

// Runs command through the command interpreter and returns what it wrote to standard
// output; fails the test when it does not end with status 0.
inline std::string shell_output(const std::string &command) {
  std::string output;
#if defined(_WIN32)
  FILE *pipe = popen(command.c_str(), "rb");
#else
  FILE *pipe = popen(command.c_str(), "r");
#endif
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return output;
  }
  char block[4096];
  size_t got;
  while ((got = fread(block, 1, sizeof block, pipe)) > 0) output.append(block, got);
  EXPECT_EQ(0, pclose(pipe)) << command << "\n" << output;
  return output;
}

// One real archiver: how to pack a file into a new archive of it and how
// to list what an archive holds, both as shell commands.
struct RealArchiver {
  const char *name;     // its definition in the example settings
  int number;           // its entry in the example's [Archivers]
  const char *pack;     // packs "%s" (file) into "%a" (archive)
  const char *list;     // lists "%a", names of members included
  NeededProgram packs;  // the program that packs, and its package
  NeededProgram lists;  // the program that lists and unpacks, and its package
};

#if defined(_WIN32)
// A Compress template of the real ZIP archiver, and a command that makes
// the file commented.flag and ignores its two values.
inline const char kZipCompress[] = "7za.exe a -tzip -y -bso0 -bsp0 ^d ^s";
inline const char kFlagCommand[] = "type NUL >commented.flag & rem ^d ^s";

// 7-Zip makes no ARC or ARJ archives, and 7za.exe reads neither: those two
// need Windows programs that the tests do not have.
inline const RealArchiver kRealArchivers[] = {
    {"ZIP", 1, "7za.exe a -tzip -y -bso0 -bsp0 %a %s", "7za.exe l %a",
     {"7za.exe", "7-Zip's 7za.exe"}, {"7za.exe", "7-Zip's 7za.exe"}},
    {"ARC", 3, "arc.exe a %a %s >NUL", "arc.exe l %a", {"arc.exe", "an ARC program"},
     {"arc.exe", "an ARC program"}},
    {"ARJ", 2, "arj.exe a -e -y %a %s >NUL", "7z.exe l %a", {"arj.exe", "ARJ32"},
     {"7z.exe", "7-Zip's 7z.exe"}},
};
#else
inline const char kZipCompress[] = "zip -j -q ^d ^s";
inline const char kFlagCommand[] = "touch commented.flag ^d ^s";

inline const RealArchiver kRealArchivers[] = {
    {"ZIP", 1, "zip -j -q %a %s", "unzip -l %a", {"zip", "zip"}, {"unzip", "unzip"}},
    {"ARC", 2, "arc a %a %s >/dev/null", "arc l %a", {"arc", "arc"}, {"arc", "arc"}},
    {"ARJ", 3, "arj a -e -y %a %s >/dev/null", "arj l %a", {"arj", "arj"}, {"arj", "arj"}},
};
#endif
inline const RealArchiver &kZip = kRealArchivers[0];
inline const RealArchiver &kArc = kRealArchivers[1];
inline const RealArchiver &kArj = kRealArchivers[2];

// What to install for the archivers given, as missing_programs says it;
// "" when they are all there.
inline std::string missing_archivers(std::initializer_list<RealArchiver> needed) {
  std::vector<NeededProgram> programs;
  for (const RealArchiver &a : needed) {
    programs.push_back(a.packs);
    programs.push_back(a.lists);
  }
  return missing_programs(programs);
}

// Tells whether the archiver's programs are all on PATH.
inline bool installed(const RealArchiver &a) { return missing_archivers({a}).empty(); }

// The command with %a and %s replaced by archive and file.
inline std::string fill(const char *command, const std::string &archive,
                        const std::string &file = "") {
  std::string text = command;
  size_t at;
  while ((at = text.find("%a")) != std::string::npos) text.replace(at, 2, archive);
  while ((at = text.find("%s")) != std::string::npos) text.replace(at, 2, file);
  return text;
}

// Packs file into a new archive with the real archiver a.
inline void pack_file(const RealArchiver &a, const std::string &archive,
                      const std::string &file) {
  shell_output(fill(a.pack, archive, file));
}

// The bytes of member (a name, found in any folder of the archive) of a
// ZIP archive, unpacked by the real archiver.
inline std::string zip_member(const std::string &archive, const std::string &member) {
#if defined(_WIN32)
  return shell_output("7za.exe e -so -r \"" + archive + "\" " + member + " 2>NUL");
#else
  return shell_output("unzip -p '" + archive + "' " + member);
#endif
}

// The names of the members of a ZIP archive, one a line, as the real
// archiver lists them.
inline std::string zip_names(const std::string &archive) {
#if defined(_WIN32)
  std::string listing = shell_output("7za.exe l -slt -ba \"" + archive + "\"");
  std::string names;
  size_t at = 0;
  while ((at = listing.find("Path = ", at)) != std::string::npos) {
    size_t end = listing.find_first_of("\r\n", at);
    names += listing.substr(at + 7, end - at - 7) + "\n";
    at = end;
  }
  return names;
#else
  return shell_output("unzip -Z1 '" + archive + "'");
#endif
}

// The listing of a ZIP archive by the real archiver, names included.
inline std::string zip_listing(const std::string &archive) {
  return shell_output(fill(kZip.list, "\"" + archive + "\""));
}

#if defined(_WIN32)
// For the whole-run tests that give ZIP an Uncompress of their own on
// Windows. How 7za.exe unpacks an incoming zip through cmd.exe: from a
// copy named .zip (it takes NODEDIFF.Z26 for a part of a split archive),
// with the status of 7za.exe kept, since a cmd.exe may run what follows
// "&&" and "||" whatever came before. source and folder are the copy's
// source and 7za.exe's output option as the template writes them, unpack
// its command.
inline std::string win_unzip(const std::string &source = "^s",
                             const std::string &folder = "-o^d.",
                             const std::string &unpack = "7za.exe e") {
  return "copy /y " + source + " razozaz-unpack.zip >NUL & " + unpack + " -y -bso0 -bsp0 " +
         folder + " razozaz-unpack.zip & if errorlevel 1 (del razozaz-unpack.zip & exit 2) "
         "else del razozaz-unpack.zip";
}
#endif
