// Whole runs with the real archivers: packed lists and nodediffs arrive,
// are unpacked into the temp directory and applied, and the new list is
// packed and moved.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "hostile_zip.h"
#include "run_fixture.h"

namespace {

// A run setup with incoming/ and the example's archiver definitions.
struct ArchiveRun : RunSetup {
  ArchiveRun() { make_dir(dir.at("in")); }

  // razozaz.ini with changes to Options, then own_sections (whose
  // [Archivers] is the one found), then the example's archivers.
  void write_ini(const std::map<std::string, std::string> &changes,
                 const std::string &own_sections = "") {
    RunSetup::write_ini(changes);
    write_file(dir.at("razozaz.ini"),
               read_file(dir.at("razozaz.ini")) + own_sections + example_archivers());
  }

  // Packs bytes, as the file name inside, into in/archive with a.
  void arrive_packed(const RealArchiver &a, const std::string &name,
                     const std::string &bytes, const std::string &archive) {
    make_dir(dir.at("work"));
    write_file(dir.at("work/" + name), bytes);
    pack_file(a, dir.at("in/" + archive), dir.at("work/" + name));
    std::filesystem::remove_all(dir.at("work"));
  }
};

TEST(ArchiveRun, PackedDiffOfEachKindIsUnpackedAndApplied) {
  for (const RealArchiver &a : kRealArchivers) {
    if (!installed(a)) continue;
    SCOPED_TRACE(a.name);
    ArchiveRun s;
    s.write_ini({{"DecompressNodeListsAndDiffs", "1"}});
    write_file(s.temp("NODELIST.119"), list_of(119, 1996));
    s.arrive_packed(a, "NODEDIFF.126", diff_of(119, 1996, 126, 1996), "NODEDIFF.A26");
    RunResult r = s.run();
    EXPECT_EQ(0, r.exit_code) << r.output;
    EXPECT_NE(std::string::npos, r.output.find(applied("temp/NODEDIFF.126", "temp/NODELIST.119")))
        << r.output;
    EXPECT_EQ(list_of(126, 1996), read_file(s.temp("NODELIST.126")));
    EXPECT_TRUE(file_exists(s.dir.at("in/NODEDIFF.A26")));
  }
  SKIP_IF_MISSING(missing_archivers({kZip, kArc, kArj}));
}

// The whole way: a packed list and a packed diff arrive, the new list is
// made, packed with its comment into dest/NODELIST.ZIP, and moved.
TEST(ArchiveRun, UnpackApplyPackAndMove) {
  SKIP_IF_MISSING(missing_archivers({kZip, kArj}));
  ArchiveRun s;
  s.write_ini({{"DecompressNodeListsAndDiffs", "1"},
               {"ArchiveNewNodeList", "1"},
               {"NNLCommentFile", "comment.txt"},
               {"MoveNNL", "1"}});
  write_file(s.dir.at("comment.txt"), "Testnet list of the week\n");
  s.arrive_packed(kZip, "NODELIST.119", list_of(119, 1996), "NODELIST.Z19");
  s.arrive_packed(kArj, "NODEDIFF.126", diff_of(119, 1996, 126, 1996),
                  "NODEDIFF.J26");
  RunResult r = s.run();
  EXPECT_EQ(0, r.exit_code) << r.output;
  EXPECT_NE(std::string::npos, r.output.find("■ Archiving New Node List...")) << r.output;
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("dest/NODELIST.126")));
  std::string archive = s.dir.at("dest/NODELIST.ZIP");
  EXPECT_EQ(list_of(126, 1996), zip_member(archive, "NODELIST.126"));
  EXPECT_NE(std::string::npos,
            shell_output("unzip -z '" + archive + "'").find("Testnet list of the week"));
}

// What fails names the incoming file to fetch again, not only its copy in
// the temp directory: a damaged nodediff and a damaged full list, packed.
TEST(ArchiveRun, AFailureNamesTheIncomingFileToFetchAgain) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  std::string damaged = list_of(126, 1996);
  damaged.replace(damaged.find("Lamplighter"), 11, "Lampwrecker");
  struct Case {
    const char *name, *archive;
    std::string bytes;
    const char *line;
  } cases[] = {
      {"NODEDIFF.126", "NODEDIFF.Z26", make_nodediff(list_of(119, 1996), damaged),
       "      CRC values don't match, something went wrong!\n"},
      {"NODELIST.126", "NODELIST.Z26", damaged,
       "■ Bad CRC in the node list temp/NODELIST.126, it is not installed!\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveRun s;
    s.write_ini({{"DecompressNodeListsAndDiffs", "1"}});
    write_file(s.temp("NODELIST.119"), list_of(119, 1996));
    s.arrive_packed(kZip, c.name, c.bytes, c.archive);
    RunResult r = s.run();
    EXPECT_EQ(6, r.exit_code) << r.output;
    size_t failed = r.output.find(c.line);
    ASSERT_NE(std::string::npos, failed) << r.output;
    EXPECT_NE(std::string::npos, r.output.find(std::string("    It came from in/") + c.archive +
                                                   "; fetch that again.\n",
                                               failed))
        << r.output;
  }
}

// A zip definition with its own Uncompress template, found before the
// example's.
std::string zip_unpacking_with(const std::string &uncompress) {
  return "[Archivers]\n1=ZIP\n[ZIP]\nAS1=80\nAS2=75\nAS3=3\nAS4=4\nUncompress=" + uncompress +
         "\nCompress=" + kZipCompress + "\n";
}

// Every file below dir with its bytes, so that a run can be shown to have
// changed nothing there.
std::map<std::string, std::string> files_below(const std::string &dir) {
  std::map<std::string, std::string> files;
  for (const auto &e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!std::filesystem::is_regular_file(e.symlink_status())) continue;
    std::string name = e.path().string().substr(dir.size());
    files[name] = read_file(e.path().string());
  }
  return files;
}

// One hostile week: what arrives, with the settings it meets.
struct HostileCase {
  std::string what;
  std::map<std::string, std::string> options;
  std::string own_sections;
  std::function<void(ArchiveRun &, const std::string &outside)> arrive;
  std::string says;  // a line of the run's output, or empty
};

// An incoming file cannot change the settings file, the installed list or
// anything outside the setup, and cannot run a command: whatever arrives.
TEST(ArchiveRun, HostileIncomingFilesChangeNothingOfTheSetup) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  const std::map<std::string, std::string> unpack = {{"DecompressNodeListsAndDiffs", "1"}};
#if defined(_WIN32)
  // 7za.exe's "x" keeps the folders of the members, as unzip without -j.
  const std::string with_folders = win_unzip("^s", "-o^d.", "7za.exe x");
#else
  const std::string with_folders = "unzip -o -qq ^s -d ^d.";
#endif
  std::vector<HostileCase> cases = {
      {"a member named as the settings file, TempDirectory empty",
       {{"DecompressNodeListsAndDiffs", "1"}, {"TempDirectory", ""}},
       zip_unpacking_with(with_folders),
       [](ArchiveRun &s, const std::string &) {
         write_file(s.dir.at("in/NODEDIFF.Z26"),
                    stored_zip({{"razozaz.ini", "[Options]\nMoveTo=/\n"},
                                {"NODEDIFF.126", diff_of(119, 1996, 126, 1996)}}));
       },
       "■ razozaz.ini from in/NODEDIFF.Z26 is left out: it is named as no list or nodediff.\n"},
      {"a member named as the installed list, MoveNNL=0", unpack, "",
       [](ArchiveRun &s, const std::string &) {
         write_file(s.dir.at("in/NODELIST.Z19"),
                    stored_zip({{"NODELIST.119", list_of(126, 1996)}}));
       },
       "■ NODELIST.119 from in/NODELIST.Z19 is left out: it would replace the installed "
       "list.\n"},
      // Where lists share the base name of the run's own files, a member
      // or an incoming file of their names would replace the lock (a
      // second run could take the setup) or the record of the setup.
      {"a member named as the lock file, NodeListName=razozaz",
       {{"DecompressNodeListsAndDiffs", "1"}, {"NodeListName", "razozaz"}},
       "",
       [](ArchiveRun &s, const std::string &) {
         write_file(s.dir.at("in/razozaz.Z26"), stored_zip({{"razozaz.lck", "taken over\n"}}));
       },
       "■ razozaz.lck from in/razozaz.Z26 is left out: it would replace the lock file.\n"},
      {"a member named as the record in another case, NodeListName=razozaz",
       {{"DecompressNodeListsAndDiffs", "1"}, {"NodeListName", "razozaz"}},
       "",
       [](ArchiveRun &s, const std::string &) {
         write_file(s.dir.at("in/razozaz.Z26"), stored_zip({{"RAZOZAZ.REC", "taken over\n"}}));
       },
       "■ RAZOZAZ.REC from in/razozaz.Z26 is left out: it would replace the record of the "
       "setup.\n"},
      {"an incoming file named as the lock file, NodeListName=razozaz",
       {{"DecompressNodeListsAndDiffs", "1"}, {"NodeListName", "razozaz"}},
       "",
       [](ArchiveRun &s, const std::string &) {
         write_file(s.dir.at("in/razozaz.lck"), "taken over\n");
       },
       "■ in/razozaz.lck is left out: it would replace the lock file.\n"},
      {"a list dated far ahead of the clock, packed", unpack, "",
       [](ArchiveRun &s, const std::string &) {
         write_file(s.dir.at("in/NODELIST.Z99"), stored_zip({{"NODELIST.300", list_of(300, 2099)}}));
       },
       "■ The node list temp/NODELIST.300 is dated day 300 of 2099, more than 60 days ahead "
       "of the clock; it is not installed!\n"},
  };
#if !defined(_WIN32)
  // A link and a pipe in incoming/ cannot be made on Windows.
  cases.push_back({"a link to a file outside the setup", unpack, "",
                   [](ArchiveRun &s, const std::string &outside) {
                     ASSERT_EQ(0, make_symlink(outside + "/shadow", s.dir.at("in/NODEDIFF.126")));
                   },
                   "■ in/NODEDIFF.126 is a link, not a file; it is passed over.\n"});
  cases.push_back({"a pipe", unpack, "",
                   [](ArchiveRun &s, const std::string &) {
                     ASSERT_EQ(0, make_fifo(s.dir.at("in/NODEDIFF.126")));
                   },
                   "■ in/NODEDIFF.126 is a pipe, a device or a directory, not a file; it is "
                   "passed over.\n"});
#endif
#if defined(_WIN32)
  const std::string without_folders = win_unzip();
#else
  const std::string without_folders = "unzip -o -j -qq ^s -d ^d.";
#endif
  for (const std::string &uncompress : {without_folders, with_folders})
    cases.push_back({"members with ../ and absolute names, " + uncompress, unpack,
                     zip_unpacking_with(uncompress),
                     [](ArchiveRun &s, const std::string &outside) {
                       write_file(s.dir.at("in/NODEDIFF.Z26"),
                                  stored_zip({{"../../NODELIST.100", "up\n"},
                                              {"../razozaz.ini", "[Options]\n"},
                                              {outside + "/NODELIST.101", "absolute\n"}}));
                     },
                     ""});
  // Each template quotes its values in its own way; those whose values come
  // out bare are the first (and on Windows also the one that puts its
  // value inside a bracketed command), every other quotes them itself.
#if defined(_WIN32)
  const std::vector<std::string> templates = {
      win_unzip(),
      "(copy /y ^s razozaz-unpack.zip >NUL) & 7za.exe e -y -bso0 -bsp0 -o^d. "
      "razozaz-unpack.zip & del razozaz-unpack.zip",
      win_unzip("\"^s\""),
      win_unzip("\"^s"),
      win_unzip("^^s"),
      win_unzip("^s", "-o\"^d.\""),
  };
  const size_t bare_templates = 2;
  // cmd.exe acts on "&", "^", "(", ")", "%" and "!"; a file name on
  // Windows cannot hold "|", "<" or ">". The names without a blank need
  // quotes for their one mark alone: left bare, it breaks the unpacking.
  const char *const names[] = {
      "NODEDIFF.a&copy NUL HACKED", "NODEDIFF.a^&copy NUL HACKED",
      "NODEDIFF.a)&copy NUL HACKED", "NODEDIFF.(a)&copy NUL HACKED",
      "NODEDIFF.a,b=c;d&copy NUL HACKED", "NODEDIFF.%COMSPEC%&copy NUL HACKED",
      "NODEDIFF.!COMSPEC!&copy NUL HACKED", "NODEDIFF.a&rem", "NODEDIFF.a^^b",
      "NODEDIFF.(a)"};
#else
  const std::vector<std::string> templates = {
      "unzip -o -j -qq ^s -d ^d.",        "unzip -o -j -qq \"^s\" -d ^d.",
      "unzip -o -j -qq '^s' -d ^d.",      "unzip -o -j -qq \"^s -d ^d.",
      "unzip -o -j -qq \\^s -d ^d.",      "unzip -o -j -qq ^s -d \"^d.\"",
  };
  const size_t bare_templates = 1;
  const char *const names[] = {"NODEDIFF.$(touch HACKED)", "NODEDIFF.`touch HACKED`",
                               "NODEDIFF.a;touch HACKED", "NODEDIFF.a&touch HACKED",
                               "NODEDIFF.a|touch HACKED"};
#endif
  for (size_t t = 0; t < templates.size(); ++t)
    for (const char *name : names) {
      // A template that quotes its values is a settings mistake: the run
      // stops before anything is unpacked. A name that cmd.exe would
      // expand even in quotes is not put into a command at all.
      std::string says = "■ The settings in razozaz.ini cannot be used; razozaz --check "
                         "shows them all.\n";
      if (t < bare_templates)
        says = std::string(name).find_first_of("%!") != std::string::npos
                   ? "■ A value for the Uncompress command of archiver ZIP holds %, !, a quote "
                     "or a line end, which the command interpreter cannot take literally; it "
                     "is not run.\n"
                   : applied("temp/NODEDIFF.126", "temp/NODELIST.119");
      cases.push_back({std::string(name) + " under " + templates[t], unpack,
                       zip_unpacking_with(templates[t]),
                       [name](ArchiveRun &s, const std::string &) {
                         write_file(s.dir.at(std::string("in/") + name),
                                    stored_zip({{"NODEDIFF.126", diff_of(119, 1996, 126, 1996)}}));
                       },
                       says});
    }
  for (const HostileCase &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir outside;
    write_file(outside.at("shadow"), "root:secret\n");
    ArchiveRun s;
    s.write_ini(c.options, c.own_sections);
    std::string temp = c.options.count("TempDirectory") ? "" : "temp/";
    write_file(s.dir.at(temp + "NODELIST.119"), list_of(119, 1996));
    c.arrive(s, outside.path());
    const std::string settings = read_file(s.dir.at("razozaz.ini"));
    const auto outside_before = files_below(outside.path());
    RunResult r = s.run();
    EXPECT_NE(std::string::npos, r.output.find(c.says)) << r.output;
    EXPECT_EQ(settings, read_file(s.dir.at("razozaz.ini"))) << r.output;
    EXPECT_EQ(list_of(119, 1996), read_file(s.dir.at(temp + "NODELIST.119"))) << r.output;
    EXPECT_EQ(outside_before, files_below(outside.path())) << r.output;
    EXPECT_FALSE(file_exists(s.dir.at("HACKED")) || file_exists(s.dir.at("in/HACKED")) ||
                 file_exists(s.dir.at("temp/HACKED")))
        << r.output;
    EXPECT_FALSE(file_exists(s.dir.at("NODELIST.100")) || file_exists(s.dir.at("../NODELIST.100")))
        << r.output;
    for (const std::string &name : names_in(s.dir.at("temp"))) {
      EXPECT_EQ(std::string::npos, name.find("razozaz-")) << "left behind: " << name;
      EXPECT_NE("taken over\n", read_file(s.dir.at("temp/" + name))) << name << " was replaced";
    }
  }
}

// An archiver that asks a question for ever once its input ends, or that
// sleeps, is ended at ArchiverTimeOut: the run ends soon after, its log
// holds at most the capped output, and a line names the file.
TEST(ArchiveRun, AnArchiverThatNeverEndsIsEndedAtItsTimeLimit) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  struct Case {
    std::string uncompress;
    bool asks;  // it prints for ever, so the log is cut
    const char *says;
  } cases[] = {
#if defined(_WIN32)
      // What would unpack is never reached, so it is kept short; the
      // question is long, so that the output reaches its cap within the
      // time limit even on a busy machine.
      {"(for /l %i in (1,0,2) do @echo Truncate to NODEDIFF [y/n]? Truncate to NODEDIFF "
       "[y/n]? Truncate to NODEDIFF [y/n]? Truncate to NODEDIFF [y/n]?) & 7za.exe e -o^d. ^s",
       true,
       "■ The archiver ZIP ran longer than ArchiverTimeOut (2 seconds) unpacking "
       "in/NODEDIFF.Z26 and was ended!\n"},
      {"ping -n 60 127.0.0.1 >NUL & 7za.exe e -o^d. ^s", false,
       "■ The archiver ZIP ran longer than ArchiverTimeOut (2 seconds) unpacking "
       "in/NODEDIFF.Z26 and was ended!\n"},
      // find reads its input to the end and, finding nothing, ends with 1.
      {"find y & if errorlevel 1 (exit 1) else 7za.exe e -o^d. ^s", false,
       "■ The archiver ZIP ended with status 1 unpacking in/NODEDIFF.Z26!\n"},
#else
      {"yes 'Truncate to NODEDIFF (y/n)?' && unzip -o -j -qq ^s -d ^d.", true,
       "■ The archiver ZIP ran longer than ArchiverTimeOut (2 seconds) unpacking "
       "in/NODEDIFF.Z26 and was ended!\n"},
      {"sleep 60 && unzip -o -j -qq ^s -d ^d.", false,
       "■ The archiver ZIP ran longer than ArchiverTimeOut (2 seconds) unpacking "
       "in/NODEDIFF.Z26 and was ended!\n"},
      {"read answer && unzip -o -j -qq ^s -d ^d.", false,
       "■ The archiver ZIP ended with status 1 unpacking in/NODEDIFF.Z26!\n"},
#endif
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.uncompress);
    ArchiveRun s;
    s.write_ini({{"DecompressNodeListsAndDiffs", "1"}, {"ArchiverTimeOut", "2"}},
                zip_unpacking_with(c.uncompress));
    write_file(s.temp("NODELIST.119"), list_of(119, 1996));
    write_file(s.dir.at("in/NODEDIFF.Z26"),
               stored_zip({{"NODEDIFF.126", diff_of(119, 1996, 126, 1996)}}));
    auto start = std::chrono::steady_clock::now();
    RunResult r = s.run();
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(15));
    EXPECT_NE(std::string::npos, r.output.find(c.says)) << r.output.substr(0, 2000);
    EXPECT_LT(r.output.size(), 70u * 1024u);
    EXPECT_EQ(c.asks, r.output.find("\n... output cut\n") != std::string::npos)
        << r.output.substr(r.output.size() > 500 ? r.output.size() - 500 : 0);
    EXPECT_FALSE(file_exists(s.temp("NODELIST.126")));
  }
}

// A Compress that fails leaves the archive that was there, exits 9 and
// keeps the list in the temp directory; the next run packs and moves it.
TEST(ArchiveRun, AFailedCompressKeepsTheOldArchiveAndTheNextRunPacksAgain) {
  SKIP_IF_MISSING(missing_archivers({kZip}));
  ArchiveRun s;
  const std::map<std::string, std::string> options = {
      {"ArchiveNewNodeList", "1"}, {"DeleteNNLArchiveIfExists", "1"}, {"MoveNNL", "1"}};
#if defined(_WIN32)
  const std::string fails = " & exit 12";
#else
  const std::string fails = " && exit 12";
#endif
  s.write_ini(options, "[Archivers]\n1=ZIP\n[ZIP]\nAS1=80\nAS2=75\nAS3=3\nAS4=4\n"
                       "Compress=" + std::string(kZipCompress) + fails + "\n");
  write_file(s.dir.at("dest/NODELIST.119"), list_of(119, 1996));
  make_dir(s.dir.at("work"));
  write_file(s.dir.at("work/NODELIST.119"), list_of(119, 1996));
  pack_file(kZip, s.dir.at("dest/NODELIST.ZIP"), s.dir.at("work/NODELIST.119"));
  const std::string old_archive = read_file(s.dir.at("dest/NODELIST.ZIP"));
  write_file(s.temp("NODEDIFF.126"), diff_of(119, 1996, 126, 1996));
  RunResult first = s.run();
  EXPECT_EQ(9, first.exit_code) << first.output;
  EXPECT_EQ(old_archive, read_file(s.dir.at("dest/NODELIST.ZIP")));
  EXPECT_EQ((std::vector<std::string>{"NODELIST.119", "NODELIST.ZIP"}), names_in(s.dir.at("dest")));
  EXPECT_EQ(list_of(126, 1996), read_file(s.temp("NODELIST.126")));
  s.write_ini(options);
  RunResult second = s.run();
  EXPECT_EQ(0, second.exit_code) << second.output;
  EXPECT_EQ(list_of(126, 1996), zip_member(s.dir.at("dest/NODELIST.ZIP"), "NODELIST.126"));
  EXPECT_EQ(list_of(126, 1996), read_file(s.dir.at("dest/NODELIST.126")));

  // The archive gone (removed by hand, or lost): a quiet week packs the
  // installed list again.
  ASSERT_EQ(0, remove(s.dir.at("dest/NODELIST.ZIP").c_str()));
  RunResult third = s.run();
  EXPECT_EQ(8, third.exit_code) << third.output;
  EXPECT_NE(std::string::npos,
            third.output.find("■ The archive dest/NODELIST.ZIP is missing; the installed list "
                              "dest/NODELIST.126 is packed again.\n"))
      << third.output;
  EXPECT_EQ(list_of(126, 1996), zip_member(s.dir.at("dest/NODELIST.ZIP"), "NODELIST.126"));
}

}  // namespace
