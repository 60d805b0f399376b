#include "diff_check.h"

#include <gtest/gtest.h>

#include <string>

#include "captured_stdout.h"
#include "nodelist_fixture.h"
#include "scratch.h"

namespace {

// The CRC lines carry five digits, as the header line has them, and
// nothing after the number.
TEST(PrintCrcValues, FiveDigitsAsTheHeaderHasThem) {
  CapturedStdout out;
  print_crc_values(984, 43096);
  EXPECT_EQ("           Embeded CRC: 00984\n"
            "        Calculated CRC: 43096\n",
            out.text());
}

// A list as issued, and as a Unix conversion leaves it, is good; damaged
// either way it is not, and the CRC as stored is the one reported.
TEST(CheckList, AListWithLfAloneIsCheckedAsItsCrLfForm) {
  ScratchDir dir;
  const std::string issued =
      make_nodelist(362, 2026, {";S Tidewater Net", "Zone,9,Tidewater,Marrowick,Ada_Quill,-Unpublished-,300,CM",
                                ",1,Lamplighter,Marrowick,Fenna_Dall,99-41-555-0111,9600,CM,XA"});
  std::string damaged = lf_only(issued);
  damaged.replace(damaged.find("Lamplighter"), 4, "Lump");
  struct Case {
    const char *name;
    std::string bytes;
    ListCheck expected;
  };
  const Case cases[] = {
      {"as issued", issued, kListGood},
      {"lf alone", lf_only(issued), kListGood},
      {"lf alone, ended by 0x1A", lf_only(issued) + "\x1A", kListGood},
      {"lf alone, damaged", damaged, kListBadCrc},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    write_file(dir.at("NODELIST.362"), c.bytes);
    uint16_t embedded = 0;
    uint16_t calculated = 0;
    EXPECT_EQ(c.expected, check_list(dir.at("NODELIST.362").c_str(), &embedded, &calculated, 0));
    EXPECT_EQ(crc_after_first_line(issued), embedded);
    if (c.expected == kListBadCrc) {
      EXPECT_EQ(crc_after_first_line(damaged), calculated);
    }
  }
}

}  // namespace
