#include <gtest/gtest.h>

#include "run_binary.h"
#include "scratch.h"

TEST(Settings, WithoutIniFileTheRunEndsWith7) {
  ScratchDir dir;
  RunResult r = run_razozaz(dir.path(), {});
  EXPECT_EQ(7, r.exit_code);
  EXPECT_EQ(banner_text() + "■ INI file not found!.\n    Looked for " + dir.path() + "/razozaz.ini\n",
            r.output);
}

TEST(Settings, UnusableSettingEndsWith7AndNamesTheKey) {
  ScratchDir dir;
  write_file(dir.at("razozaz.ini"), "[Options]\r\nTempDirectory=" + std::string(254, 't') + "\r\n");
  RunResult r = run_razozaz(dir.path(), {});
  EXPECT_EQ(7, r.exit_code);
  EXPECT_EQ(banner_text() + "■ Setting TempDirectory in razozaz.ini is too long.\n", r.output);
}
