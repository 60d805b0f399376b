// Test helpers for the archive stages: the archiver definitions of the
// example settings, and the real archivers run through the shell. A test
// that needs an archiver that is not installed is skipped, saying which
// package to install.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "programs.h"
#include "scratch.h"

// The archiver part of examples/razozaz.ini: [Archivers] and the
// definitions of ZIP, ARC and ARJ, as the tests use them.
inline std::string example_archivers() {
  std::string example = read_file(std::string(RAZOZAZ_SOURCE_DIR) + "/examples/razozaz.ini");
  size_t start = example.find("; ---- Archivers ----");
  EXPECT_NE(std::string::npos, start) << "examples/razozaz.ini has no archiver part";
  return start == std::string::npos ? std::string() : example.substr(start);
}

// Runs command through /bin/sh and returns what it wrote to standard
// output; fails the test when it does not end with status 0.
inline std::string shell_output(const std::string &command) {
  std::string output;
  FILE *pipe = popen(command.c_str(), "r");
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

inline const RealArchiver kRealArchivers[] = {
    {"ZIP", 1, "zip -j -q %a %s", "unzip -l %a", {"zip", "zip"}, {"unzip", "unzip"}},
    {"ARC", 2, "arc a %a %s >/dev/null", "arc l %a", {"arc", "arc"}, {"arc", "arc"}},
    {"ARJ", 3, "arj a -e -y %a %s >/dev/null", "arj l %a", {"arj", "arj"}, {"arj", "arj"}},
};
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
