// The scratch setup of the in-process tests of the archive stages.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive_test_support.h"
#include "archiver_definitions.h"
#include "config_info.h"
#include "krvini.h"
#include "scratch.h"

// Writes razozaz.ini in the current directory: own_sections first, so
// that an [Archivers] among them is the one found, then the example's.
inline void write_archive_ini(const std::string &own_sections = "") {
  write_file("razozaz.ini", own_sections + example_archivers());
}

// Sets a text member of the settings record.
inline void set_setting(char *member, const std::string &value) {
  ASSERT_LT(value.size(), static_cast<size_t>(kTextSize));
  strcpy(member, value.c_str());
}

// A scratch directory entered, with temp/, the settings record reset to
// the temp directory temp/ and lists named NODELIST, and a razozaz.ini of
// the example's archivers.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.enter();
    make_dir("temp");
    set_setting(settings.SettingsFile, "razozaz.ini");
    settings.SharedFileTimeOut = 2;
    set_setting(settings.TempDirectory, "temp/");
    set_setting(settings.NodeListName, "NODELIST");
    write_archive_ini();
  }

  // The settings with the archivers that razozaz.ini defines now, read as
  // a run reads them.
  ConfigInfo configured() const {
    ConfigInfo read = settings;
    EXPECT_EQ(kKrvOk, OpenConfigFile(read.SettingsFile));
    read_archivers(&read);
    CloseConfigFile();
    return read;
  }

  ScratchDir dir;
  ConfigInfo settings = {};
};

