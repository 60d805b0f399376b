// A scratch setup for whole runs of the binary: razozaz.ini, the temp
// directory temp/, the destination dest/, and weekly lists and diffs of a
// small network whose nodes change from week to week.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "nodelist_fixture.h"
#include "run_binary.h"
#include "scratch.h"

// The nodes of the week of day: most stay, one changes its phone each
// week, and one joins every other week, so each diff copies, deletes and
// adds lines.
inline std::vector<std::string> nodes_of_week(int day) {
  std::vector<std::string> lines = {
      ";S Testnet: made up for the tests",
      "Zone,9,Testnet_Zone,Marrowick_TW,Ada_Quill,-Unpublished-,300,CM,XA",
      "Host,901,Marrowick_Net,Marrowick_TW,Dessa_Holl,99-41-555-0101,9600,CM",
      ",1,Lamplighter,Marrowick_TW,Fenna_Dall,99-41-555-0111,9600,CM,XA",
      ",2,Gull_Point,Gull_Point_TW,Garvin_Oak,99-41-555-" + std::to_string(1000 + day) +
          ",9600,XA",
      "Pvt,3,Quiet_Harbour,Marrowick_TW,Hester_Brin,-Unpublished-,9600,XA",
  };
  if (day % 2 == 0)
    lines.push_back(",4,Copper_Kettle,Saltmere_TW,Iver_Pen,99-41-555-0114,9600,CM");
  lines.push_back(",5,Beacon_Hill,Marrowick_TW,Nolan_Ash,-Unpublished-,300,CM,XA");
  return lines;
}

// The list of day of year, with its correct CRC.
inline std::string list_of(int day, int year) {
  return make_nodelist(day, year, nodes_of_week(day));
}

// The diff from the list of one week to the list of the next.
inline std::string diff_of(int from_day, int from_year, int to_day, int to_year) {
  return make_nodediff(list_of(from_day, from_year), list_of(to_day, to_year));
}

// One scratch directory set up for a run.
class RunSetup {
 public:
  RunSetup() {
    make_dir(dir.at("temp"));
    make_dir(dir.at("dest"));
  }

  // Writes razozaz.ini: every key of Options, with changes.
  void write_ini(const std::map<std::string, std::string> &changes = {}) {
    std::map<std::string, std::string> options = {
        {"SharedFileTimeOut", "2"},       {"TempDirectory", "temp/"},
        {"DecompressNodeListsAndDiffs", "0"}, {"PathToDiffs", "in/"},
        {"PathToLists", "in/"},           {"DeleteNodeDiffs", "0"},
        {"DeleteOldNodeList", "0"},       {"ArchiveNewNodeList", "0"},
        {"NewNodeListArchiveName", "dest/NODELIST.ZIP"},
        {"DeleteNNLArchiveIfExists", "1"}, {"NNLCommentFile", ""},
        {"NNLArchiver", "1"},             {"MoveNNL", "0"},
        {"MoveTo", "dest/"},              {"OverwriteExisting", "0"},
        {"RenameWithMove", "0"},          {"NewName", "NODELIST.TXT"},
        {"NodeListName", "NODELIST"},     {"NodeDiffName", "NODEDIFF"},
        {"NewNodeListName", "NODELIST"},
    };
    for (const auto &c : changes) options[c.first] = c.second;
    std::string text = "[Options]\n";
    for (const auto &o : options) text += o.first + "=" + o.second + "\n";
    write_file(dir.at("razozaz.ini"), text);
  }

  // The path of name in temp/.
  std::string temp(const std::string &name) const { return dir.at("temp/" + name); }

  // Runs the binary in the scratch directory.
  RunResult run(const std::vector<std::string> &args = {}) const {
    return run_razozaz(dir.path(), args);
  }

  ScratchDir dir;
};

// text with its first "@" replaced by the directory dir, the path that
// starts there written in native form.
inline std::string in_dir(std::string text, const std::string &dir) {
  size_t at = text.find('@');
  if (at == std::string::npos) return text;
  size_t end = text.find_first_of(" \n", at);
  if (end == std::string::npos) end = text.size();
  text.replace(at, end - at, native_path(dir + text.substr(at + 1, end - at - 1)));
  return text;
}

// What nodediff prints for one successful application, off a terminal.
inline std::string applied(const std::string &diff, const std::string &list) {
  return "■ Appling " + diff + " to " + list +
         ": 100%\n    Checking New Node List...\n    Complete!\n";
}

// The CRC of a list as its header writes it: five digits.
inline std::string header_crc(const std::string &list) {
  char crc[8];
  snprintf(crc, sizeof crc, "%05u", static_cast<unsigned>(crc_after_first_line(list)));
  return crc;
}

// The line that ends a run that installed the list of day of year at path.
inline std::string installed_line(const std::string &path, int day, int year) {
  return "■ Installed " + path + ", day " + std::to_string(day) + " of " +
         std::to_string(year) + ", CRC " + header_crc(list_of(day, year)) + ".\n";
}

// The line that ends a run after which the list at path stays installed.
inline std::string stays_line(const std::string &path) {
  return "■ " + path + " stays installed.\n";
}
