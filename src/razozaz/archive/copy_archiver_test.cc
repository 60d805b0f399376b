// The archive stages with the copy command as their archiver. Names that
// hold the interpreter's operators reach it as one literal word, so a name
// can never run a command of its own, and a value that cmd.exe would
// expand is not put into a command at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_fixture.h"
#include "captured_stdout.h"
#include "config_info.h"
#include "copy_archiver.h"
#include "decompress.h"
#include "nodelist_fixture.h"
#include "pack.h"
#include "scratch.h"
#include "shell.h"

namespace {

// Tells whether Windows takes name as a file name: it refuses < > : " | ? *.
bool legal_here(const std::string &name) {
  return kPlatShell != kShellCmd || name.find_first_of("<>:\"|?*") == std::string::npos;
}

// Tells whether a command injected through a name left its mark anywhere.
bool injected() {
  for (const char *dir : {"", "incoming/", "temp/", "out/"})
    if (file_exists(std::string(dir) + "PWNED")) return true;
  return false;
}

class CopyArchiver : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    make_dir("incoming");
    make_dir("out");
    set_setting(settings.PathToLists, "incoming/");
    set_setting(settings.PathToDiffs, "incoming/");
    set_setting(settings.NodeDiffName, "NODEDIFF");
    write_archive_ini(copy_archiver("67,80,89,33"));  // "CPY!"
  }

  const std::string packed = "CPY!;A Testnet nodediff\r\nC1\r\n";
};

TEST_F(CopyArchiver, FoundNamesWithOperatorsAreUnpackedAndRunNothing) {
  const std::vector<std::string> names = {"NODEDIFF.a&mkdir PWNED", "NODEDIFF.a^b",
                                          "NODEDIFF.a b", "NODEDIFF.a;mkdir PWNED",
                                          "NODEDIFF.a|mkdir PWNED"};
  for (const std::string &name : names) {
    if (!legal_here(name)) continue;
    SCOPED_TRACE(name);
    write_file("incoming/" + name, packed);
    Decompress(configured(), "", nullptr, nullptr);
    EXPECT_EQ(packed, read_file("temp/" + name));
    EXPECT_FALSE(injected());
    ASSERT_EQ(0, std::remove(("incoming/" + name).c_str()));
    ASSERT_EQ(0, std::remove(("temp/" + name).c_str()));
  }
}

TEST_F(CopyArchiver, ArchiveNamesWithOperatorsPackTheListAndRunNothing) {
  const std::string list = make_nodelist(12, 1996, {",1,Lamplighter,Marrowick,Fenna,-,300,CM"});
  write_file("temp/NODELIST.012", list);
  settings.NNLArchiver = 1;
  settings.DeleteNNLArchiveIfExists = 1;
  for (const std::string name : {"a&echo x>PWNED", "a|b", "a^b", "a b&mkdir PWNED"}) {
    SCOPED_TRACE(name);
    set_setting(settings.NewNodeListArchiveName, "out/" + name);
    CapturedStdout out;
    ArchiveNewNodeList(configured(), "temp/NODELIST.012");
    std::string printed = out.text();
    EXPECT_FALSE(injected());
    EXPECT_EQ(std::string::npos, printed.find("x\n")) << printed;
    if (legal_here(name)) {
      EXPECT_EQ(list, read_file("out/" + name));
    }
  }
}

// cmd.exe expands '%' even between double quotes: such a name is not put
// into the command, which is not run, and a status line says so. /bin/sh
// takes it literally inside single quotes.
TEST_F(CopyArchiver, NameThatCmdWouldExpandIsNotRunThere) {
  const std::string name = "NODEDIFF.100%PATH%";
  write_file("incoming/" + name, packed);
  CapturedStdout out;
  Decompress(configured(), "", nullptr, nullptr);
  std::string printed = out.text();
  if (kPlatShell == kShellCmd) {
    EXPECT_NE(std::string::npos,
              printed.find("■ A value for the Uncompress command of archiver COPY holds %, !, a "
                           "quote or a line end, which the command interpreter cannot take "
                           "literally; it is not run.\n"))
        << printed;
    EXPECT_FALSE(file_exists("temp/" + name));
  } else {
    EXPECT_EQ(packed, read_file("temp/" + name));
  }
}

}  // namespace
