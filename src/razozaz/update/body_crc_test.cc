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
      EXPECT_EQ(body_crc_value(&body), c.crc) << "pieces of " << piece;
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
  EXPECT_EQ(body_crc_value(&body), crc_after_first_line(written));
  EXPECT_NE(body_crc_value(&body), 0);
}

// Lines moved into a watched stream, where the CRC is taken in the pass
// that copies them, in counts that cut anywhere and between lines
// written: the header moved alone or with the body, ending in a bare LF,
// or longer than a buffer; the CRC is that of the file's body.
TEST(BodyCrc, MovedLinesGiveTheCrcOfTheFileWritten) {
  ScratchDir dir;
  std::string body;
  for (int i = 0; body.size() < 700000; ++i) {
    body += ",";
    body += std::to_string(i);
    body += i % 97 == 0 ? ",Bare_LF\n" : ",Node_Name,City,Sysop,1-555-0101,9600,CM\r\n";
  }
  struct Header {
    const char *name;
    std::string line;
  };
  const std::vector<Header> headers = {
      {"a header", ";A header : 12345\r\n"},
      {"a header ending in a bare LF", ";A header : 12345\n"},
      {"a header longer than a buffer", ";A" + std::string(300000, 'h') + " : 1\r\n"},
  };
  for (const Header &h : headers) {
    SCOPED_TRACE(h.name);
    write_file(dir.at("in"), h.line + body);
    for (long long first : {1LL, 1000LL}) {
      SCOPED_TRACE(first);
      PlatFile *in = plat_open(dir.at("in").c_str(), "rt");
      PlatFile *out = plat_open(dir.at("new").c_str(), "wt");
      ASSERT_TRUE(in != nullptr && out != nullptr);
      BodyCrc crc;
      body_crc_watch(&crc, out);
      long long count = first;
      for (int i = 0; plat_move_lines(in, out, count) == count; ++i) {
        if (i % 5 == 0) plat_puts(out, ",Written,Between\n");
        count = count * 7 % 1013 + 1;
      }
      plat_close(in);
      ASSERT_EQ(plat_close(out), 0);
      std::string written = read_file(dir.at("new"));
      EXPECT_GT(written.size(), body.size());
      EXPECT_EQ(body_crc_value(&crc), crc_after_first_line(written));
    }
  }
}
