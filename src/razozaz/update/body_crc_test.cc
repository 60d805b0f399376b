#include "body_crc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diff_check.h"
#include "file.h"
#include "nodelist_fixture.h"
#include "scratch.h"

namespace {

const unsigned char *bytes_of(const std::string &s) {
  return reinterpret_cast<const unsigned char *>(s.data());
}

struct Case {
  const char *name;
  std::string list;
  uint16_t crc;  // of the body as the header's CRC counts it
};

// Lists whose bodies start, stop and hold the bytes that matter.
std::vector<Case> cases() {
  std::string list = make_nodelist(
      5, 1996,
      {"Zone,1,North,City,Coordinator,1-555,9600,CM", ",1,Point,City,Sysop,1-555-0101,9600,XA"});
  std::string body = list.substr(list.find('\n') + 1);
  std::string marked = list + "\x1A" + "after the end\r\n";
  std::string long_body(300000, 'y');
  return {
      {"a list", list, crc_of(body)},
      {"a 0x1A ends the text", marked, crc_of(body)},
      {"a 0x1A in the header is the header's",
       "he\x1A"
       "ad\nbody\r\n",
       crc_of("body\r\n")},
      {"no LF: no body", "header without end", 0},
      {"header only", "header\r\n", 0},
      {"empty", "", 0},
      {"a long body", "h\n" + long_body, crc_of(long_body)},
  };
}

}  // namespace

// Fed in pieces of any size, split anywhere, the CRC is that of the body
// whole, and the same as crc_after_header reads from the file.
TEST(BodyCrc, PiecesOfAnySizeGiveTheCrcOfTheBody) {
  ScratchDir dir;
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    for (size_t piece :
         {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{4096}, size_t{1} << 20}) {
      BodyCrc body;
      body_crc_start(&body);
      for (size_t at = 0; at < c.list.size(); at += piece) {
        size_t n = c.list.size() - at < piece ? c.list.size() - at : piece;
        body_crc_feed(&body, bytes_of(c.list) + at, n);
      }
      EXPECT_EQ(body.crc, c.crc) << "pieces of " << piece;
    }
    write_file(dir.at("list"), c.list);
    uint16_t read_back = 0;
    ASSERT_TRUE(crc_after_header(dir.at("list").c_str(), &read_back, 0));
    EXPECT_EQ(read_back, c.crc);
  }
}

// Watching a text stream, the CRC is that of the bytes the file holds:
// the CR LF made from each LF counts, as it does in the file.
TEST(BodyCrc, WatchingAStreamGivesTheCrcOfTheFileWritten) {
  ScratchDir dir;
  std::string path = dir.at("new");
  PlatFile *out = plat_open(path.c_str(), "wt");
  ASSERT_NE(out, nullptr);
  BodyCrc body;
  body_crc_watch(&body, out);
  plat_puts(out, ";A header : 1\n");
  for (int i = 0; i < 20000; ++i) plat_puts(out, ",1,Point,City,Sysop,1-555-0101,9600,XA\n");
  ASSERT_EQ(plat_close(out), 0);
  std::string written = read_file(path);
  EXPECT_EQ(body.crc, crc_after_first_line(written));
  EXPECT_NE(body.crc, 0);
}
