#include <string>

#include "krvini_test_util.h"

namespace {

const char kIni[] = "; settings\n[Options]\nTempDirectory=/tmp/\nMoveNNL=1\n[Archivers]\n1=ZIP\n";

// Memory that runs out at any block of a load gives -3, an empty store
// and no block held; with enough blocks the same file loads.
TEST_F(IniTest, OutOfMemoryAtAnyPointOfLoadingLeavesNothing) {
  write_file(dir_.at("t.ini"), kIni);
  int allowed = 0;
  for (;; ++allowed) {
    CountingHeap::install(allowed);
    int16_t status = OpenConfigFile("t.ini");
    if (status == kKrvOk) break;
    EXPECT_EQ(kKrvNoMemory, status) << allowed << " blocks allowed";
    EXPECT_EQ(nullptr, hiddenKRVMCI) << allowed << " blocks allowed";
    EXPECT_EQ(0, CountingHeap::live) << allowed << " blocks allowed";
    ASSERT_LT(allowed, 100) << "loading never succeeds";
  }
  // Root and name, two sections with their names, three items of three blocks.
  EXPECT_EQ(2 + 2 * 2 + 3 * 3, allowed);
  EXPECT_EQ("/tmp/", value("Options", "TempDirectory"));
  CloseConfigFile();
  EXPECT_EQ(0, CountingHeap::live) << "closing gives back every block";
}

}  // namespace
