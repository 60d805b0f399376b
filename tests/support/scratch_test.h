// The fixture of the tests of the platform's file calls: each test works
// with files in a fresh scratch directory of its own, and the disk-call
// table that a test may replace is put back after it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "disk.h"
#include "scratch.h"

class ScratchTest : public ::testing::Test {
 protected:
  void TearDown() override { plat_disk_reset(); }
  // The path of name in the scratch directory.
  std::string path(const std::string &name) const { return dir_.at(name); }

  ScratchDir dir_;
};
