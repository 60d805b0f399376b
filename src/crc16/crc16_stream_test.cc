#include "crc16_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "crc16.h"
#include "crc16_kernels.h"
#include "file_lines.h"

namespace {

// Each way a stream folds, with the line scan that goes with it; a way
// this processor lacks falls back to one it has, which is then checked
// again.
struct Way {
  const char *name;
  Crc16Kernel kernel;
  PlatLineScan scan;
};
const Way kWays[] = {
    {"tables and the byte scan", kCrc16Table, kScanBytes},
    {"carry-less folds and the SSE2 scan", kCrc16Clmul, kScanSse2},
    {"512-bit folds and the AVX-512 scan", kCrc16Wide, kScanAvx512},
};

// Holds the CRC routine and the line scan to a way while it lives.
class HeldTo {
 public:
  explicit HeldTo(const Way &way) {
    crc16_limit_kernel(way.kernel);
    plat_limit_line_scan(way.scan);
  }
  ~HeldTo() {
    crc16_limit_kernel(kCrc16Wide);
    plat_limit_line_scan(kScanAvx512);
  }
};

// Text where every byte a line scan looks at comes often: CR LF lines,
// an LF without its CR now and then, a lone CR, a NUL, a 0x1A now and
// then, and other bytes.
std::vector<unsigned char> text_bytes(size_t n, std::mt19937 *gen) {
  const unsigned char alphabet[] = {'\r', '\n', '\0', 0x1A, 0xFF, ',', 'a', 'Z'};
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i) {
    unsigned pick = static_cast<unsigned>((*gen)() % 60);
    v[i] = pick < 8 ? alphabet[pick] : static_cast<unsigned char>('0' + pick % 40);
    if (v[i] == 0x1A && (*gen)() % 8 != 0) v[i] = 'q';
    if (i > 0 && v[i - 1] == '\r' && (*gen)() % 8 != 0) v[i] = '\n';
  }
  for (size_t i = 1; i < n; ++i) {
    if (v[i] == '\n' && v[i - 1] != '\r' && (*gen)() % 8 != 0) v[i - 1] = '\r';
  }
  return v;
}

uint16_t crc_from_0(const std::vector<unsigned char> &bytes) {
  return crc16_update_table(0, bytes.data(), bytes.size());
}

}  // namespace

// Fed in pieces of any size from any lead, with every way, the stream
// gives the CRC of the whole from a register of 0.
TEST(Crc16Stream, PiecesFromAnyLeadGiveTheCrcOfTheWhole) {
  std::mt19937 gen(21);
  std::vector<unsigned char> data(40000);
  for (auto &b : data) b = static_cast<unsigned char>(gen());
  for (const Way &way : kWays) {
    HeldTo held(way);
    SCOPED_TRACE(way.name);
    for (int round = 0; round < 200; ++round) {
      size_t size = round < 100 ? static_cast<size_t>(round) * 3 : gen() % data.size();
      std::vector<unsigned char> whole(data.begin(), data.begin() + static_cast<long>(size));
      Crc16Stream s;
      crc16_stream_start(&s, gen() % 64);
      for (size_t at = 0; at < size;) {
        size_t piece = std::min<size_t>(gen() % (round % 2 ? 200 : 5000), size - at);
        crc16_stream_feed(&s, whole.data() + at, piece);
        at += piece;
      }
      ASSERT_EQ(crc16_stream_value(&s), crc_from_0(whole)) << "round " << round << " size " << size;
    }
  }
}

// Lines moved into the stream between bytes fed to it, from any lead and
// into a buffer at any alignment: each move counts and stops as the byte
// scan does, copies exactly the bytes it counted and touches no other,
// and the stream's CRC is that of every byte it was given, in order.
TEST(Crc16Stream, MovedLinesAreCountedCopiedAndTakenAsTheByteScanSays) {
  std::mt19937 gen(22);
  for (const Way &way : kWays) {
    HeldTo held(way);
    SCOPED_TRACE(way.name);
    for (int round = 0; round < 400; ++round) {
      std::vector<unsigned char> text = text_bytes(gen() % 3000, &gen);
      const size_t align = gen() % 64;
      std::vector<unsigned char> out(text.size() + 200, 0xEE);
      Crc16Stream s;
      crc16_stream_start(&s, gen() % 64);
      std::vector<unsigned char> given;   // every byte the stream took
      std::vector<unsigned char> copies;  // the bytes the moves copied
      size_t at = 0;
      bool after_cr = false;
      while (at < text.size()) {
        if (gen() % 4 == 0) {
          // Bytes fed between the moves, as a CR LF made from a bare LF is.
          const unsigned char crlf[] = {'\r', '\n'};
          crc16_stream_feed(&s, crlf, sizeof crlf);
          given.insert(given.end(), crlf, crlf + 2);
        }
        size_t len = std::min<size_t>(gen() % 700 + 1, text.size() - at);
        long long want = gen() % 5 == 0 ? 1LL << 40 : static_cast<long long>(gen() % 9) + 1;
        size_t expected_span = 0;
        long long expected =
            plat_scan_lines(kScanBytes, text.data() + at, len, after_cr, want, &expected_span);
        size_t span = 0;
        long long lines =
            crc16_stream_move_lines(&s, text.data() + at, len, out.data() + 64 + align + copies.size(),
                                    after_cr, want, &span);
        ASSERT_EQ(lines, expected) << "round " << round << " at " << at << " want " << want;
        ASSERT_EQ(span, expected_span) << "round " << round << " at " << at;
        given.insert(given.end(), text.begin() + static_cast<long>(at),
                     text.begin() + static_cast<long>(at + span));
        copies.insert(copies.end(), text.begin() + static_cast<long>(at),
                      text.begin() + static_cast<long>(at + span));
        // The next move goes on after the count, or past the byte that
        // stopped it.
        bool stopped = lines < want && span < len;
        after_cr = span == len && text[at + len - 1] == '\r';
        at += span + (stopped ? 1 : 0);
      }
      ASSERT_EQ(crc16_stream_value(&s), crc_from_0(given)) << "round " << round;
      const size_t put = 64 + align + copies.size();
      ASSERT_TRUE(std::equal(copies.begin(), copies.end(), out.begin() + 64 + static_cast<long>(align)))
          << "round " << round;
      for (size_t i = 0; i < 64 + align; ++i) ASSERT_EQ(out[i], 0xEE) << "before, round " << round;
      for (size_t i = put; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "after, round " << round;
    }
  }
}
