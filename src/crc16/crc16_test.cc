#include "crc16.h"
#include "crc16_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "scratch.h"

namespace {

// The CRC as defined, bit by bit, with no table at all.
uint16_t bitwise_crc(uint16_t crc, const unsigned char *p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= static_cast<uint16_t>(p[i] << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                           : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

// The byte-at-a-time rule through crctab: one lookup per byte.
uint16_t table_crc(uint16_t crc, const unsigned char *p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    crc = static_cast<uint16_t>((crc << 8) ^ crctab[(crc >> 8) ^ p[i]]);
  }
  return crc;
}

std::vector<unsigned char> random_bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<unsigned char> v(n);
  for (auto &b : v) b = static_cast<unsigned char>(gen());
  return v;
}

const unsigned char *bytes_of(const std::string &s) {
  return reinterpret_cast<const unsigned char *>(s.data());
}

using Routine = uint16_t (*)(uint16_t, const unsigned char *, size_t);

// Every length up to 300, then lengths a few bytes either side of each
// multiple of 64 up to several KB (covering the multiples of 16 between),
// each at two of the sixteen alignments (all sixteen are met across the
// lengths) and from a random starting register.
void expect_matches_definition(Routine routine) {
  std::mt19937 gen(7);
  std::vector<unsigned char> data(9000);
  for (auto &b : data) b = static_cast<unsigned char>(gen());
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (size_t m = 320; m <= 8192; m += 64) {
    for (size_t n = m - 17; n <= m + 17; ++n) lengths.push_back(n);
  }
  for (size_t n : lengths) {
    for (size_t offset : {n % 16, (n * 7 + 3) % 16}) {
      const unsigned char *p = data.data() + offset;
      uint16_t start = static_cast<uint16_t>(gen());
      ASSERT_EQ(table_crc(start, p, n), routine(start, p, n))
          << "length " << n << " offset " << offset << " start " << start;
    }
  }
  // Bytes that are all ones or all zeros, where a lost carry-less bit or a
  // misplaced register would show at once.
  for (unsigned char fill : {0x00, 0xFF}) {
    std::vector<unsigned char> same(4096, fill);
    for (uint16_t start : {0x0000, 0xFFFF, 0x8001}) {
      ASSERT_EQ(bitwise_crc(start, same.data(), same.size()),
                routine(start, same.data(), same.size()))
          << "fill " << int{fill} << " start " << start;
    }
  }
}

}  // namespace

TEST(Crc16, CheckValueOfTheNineDigits) {
  const std::string check = "123456789";
  EXPECT_EQ(0x31C3, updcrc(0, bytes_of(check), 9));
  EXPECT_EQ(0x31C3, crc16_update(0, bytes_of(check), 9));
}

TEST(Crc16, TableFollowsItsDefinition) {
  for (unsigned i = 0; i < 256; ++i) {
    const unsigned char byte = static_cast<unsigned char>(i);
    // Entry i is the register after the byte i from 0.
    EXPECT_EQ(bitwise_crc(0, &byte, 1), crctab[i]) << "entry " << i;
  }
}

// Every length from 0 to a few steps past the eight-byte stride, at every
// alignment and from several starting registers, and a few long buffers.
TEST(Crc16, FastRoutineMatchesByteAtATime) {
  const std::vector<unsigned char> data = random_bytes(70000, 1);
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 40; ++n) lengths.push_back(n);
  for (size_t n : {255, 4095, 4096, 4097, 65535, 65536, 69990}) lengths.push_back(n);
  for (size_t n : lengths) {
    for (size_t offset = 0; offset < 8; ++offset) {
      for (uint16_t start : {0x0000, 0xFFFF, 0x1D0F, 0x8000}) {
        const unsigned char *p = data.data() + offset;
        ASSERT_EQ(table_crc(start, p, n), crc16_update(start, p, n))
            << "length " << n << " offset " << offset << " start " << start;
      }
    }
  }
  // The longest count updcrc takes goes through in one call.
  EXPECT_EQ(bitwise_crc(0x1234, data.data() + 3, 65535), updcrc(0x1234, data.data() + 3, 65535));
}

TEST(Crc16, PiecesGiveTheCrcOfTheWhole) {
  const std::vector<unsigned char> data = random_bytes(20000, 2);
  const uint16_t whole = bitwise_crc(0, data.data(), data.size());
  std::mt19937 gen(3);
  for (int round = 0; round < 50; ++round) {
    uint16_t crc = 0;
    size_t at = 0;
    while (at < data.size()) {
      size_t piece = std::min<size_t>(gen() % 3000, data.size() - at);
      crc = updcrc(crc, data.data() + at, static_cast<uint16_t>(piece));
      at += piece;
    }
    ASSERT_EQ(whole, crc) << "round " << round;
  }
}

// The CR LF form of text: a CR put before every LF that has none.
std::string crlf_form(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// Feeds text to forms in pieces that end at the given places.
Crc16Forms forms_in_pieces(const std::string &text, const std::vector<size_t> &cuts) {
  Crc16Forms forms{};
  size_t at = 0;
  for (size_t cut : cuts) {
    crc16_update_forms(&forms, reinterpret_cast<const unsigned char *>(text.data()) + at, cut - at);
    at = cut;
  }
  crc16_update_forms(&forms, reinterpret_cast<const unsigned char *>(text.data()) + at,
                     text.size() - at);
  return forms;
}

uint16_t crc_of_text(const std::string &text) {
  return bitwise_crc(0, reinterpret_cast<const unsigned char *>(text.data()), text.size());
}

// Both CRCs come out of one pass, however the text is cut into pieces:
// a cut between a CR and its LF, or right before a bare LF, included.
TEST(Crc16Forms, RawAndCrLfFormInOnePassAcrossEveryCut) {
  const std::string texts[] = {
      "Zone,9,Testnet\r\n,1,Lamplighter\r\n",        // CR LF already: both are one
      "Zone,9,Testnet\n,1,Lamplighter\n",            // LF alone
      "\nZone,9\r\n\n,1,Lamp\n\r\n,2,Gull\r",        // mixed, a bare LF first, a CR last
      "no line end at all",
      "",
  };
  for (const std::string &text : texts) {
    SCOPED_TRACE(text);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      for (size_t second = cut; second <= text.size(); second += 3) {
        Crc16Forms forms = forms_in_pieces(text, {cut, second});
        ASSERT_EQ(crc_of_text(text), forms.raw) << cut << " " << second;
        ASSERT_EQ(crc_of_text(crlf_form(text)), forms.crlf) << cut << " " << second;
      }
    }
  }
}

TEST(Crc16, CountOfZeroChangesNothing) {
  const unsigned char byte = 0x5A;
  for (uint16_t start : {0x0000, 0x31C3, 0xFFFF}) {
    EXPECT_EQ(start, updcrc(start, &byte, 0));
    EXPECT_EQ(start, crc16_update(start, &byte, 0));
  }
}

// Sizes around the file's 4096-byte blocks, and bytes a text read would
// change (CR, 0x1A): the file is read as binary.
TEST(Crc16File, CrcOfTheWholeFile) {
  ScratchDir dir;
  for (size_t size : {0, 9, 4096, 4097, 8192, 12289}) {
    std::vector<unsigned char> data = random_bytes(size, static_cast<unsigned>(size));
    if (size >= 9) {
      data[2] = '\r';
      data[5] = 0x1A;
    }
    const std::string path = dir.at("list" + std::to_string(size));
    write_file(path, std::string(data.begin(), data.end()));
    uint16_t crc = 0xABCD;
    ASSERT_EQ(0, crc16file(path.c_str(), &crc)) << size;
    EXPECT_EQ(bitwise_crc(0, data.data(), size), crc) << size;
  }
}

TEST(Crc16File, MissingFileGivesMinusOne) {
  ScratchDir dir;
  uint16_t crc = 0xABCD;
  EXPECT_EQ(-1, crc16file(dir.at("missing").c_str(), &crc));
  EXPECT_EQ(0xABCD, crc);
}

// The byte 1 and k zero bytes are the polynomial x^(8k), whose CRC is
// x^(8k+16) mod P: the constants the folding uses, made another way.
TEST(Crc16Kernels, PowersOfXMatchTheCrcOfASingleBit) {
  for (unsigned k : {0u, 1u, 14u, 22u, 62u, 70u, 126u, 134u}) {
    std::vector<unsigned char> message(k + 1, 0);
    message[0] = 1;
    EXPECT_EQ(bitwise_crc(0, message.data(), message.size()), crc16_x_power_mod(8 * k + 16))
        << "x^" << 8 * k + 16;
  }
  EXPECT_EQ(1, crc16_x_power_mod(0));
  EXPECT_EQ(0x1021, crc16_x_power_mod(16));
}

TEST(Crc16Kernels, TablesMatchTheDefinition) { expect_matches_definition(crc16_update_table); }

TEST(Crc16Kernels, FoldingMatchesTheDefinition) {
  if (!crc16_clmul_usable()) GTEST_SKIP() << "no carry-less multiplication here";
  expect_matches_definition(crc16_update_clmul);
}

TEST(Crc16Kernels, WideFoldingMatchesTheDefinition) {
  if (!crc16_wide_usable()) {
    GTEST_SKIP() << "no carry-less multiplication in 512-bit registers on this processor";
  }
  expect_matches_definition(crc16_update_wide);
}

// A test may hold the routine to a slower kernel, down to the portable
// tables, and lift the limit again; one the processor lacks is not used.
TEST(Crc16Kernels, KernelCanBeLimitedDownToTheTables) {
  const Crc16Kernel best = crc16_best_kernel();
  EXPECT_EQ(crc16_kernel_in_use(), best);
  EXPECT_EQ(best == kCrc16Wide, crc16_wide_usable());
  EXPECT_EQ(best != kCrc16Table, crc16_clmul_usable());
  crc16_limit_kernel(kCrc16Table);
  EXPECT_EQ(crc16_kernel_in_use(), kCrc16Table);
  crc16_limit_kernel(kCrc16Clmul);
  EXPECT_EQ(crc16_kernel_in_use(), best < kCrc16Clmul ? best : kCrc16Clmul);
  crc16_limit_kernel(kCrc16Wide);
  EXPECT_EQ(crc16_kernel_in_use(), best);
}

// The routine the utility calls, over a list-sized buffer in uneven pieces,
// with each kernel it may choose.
TEST(Crc16Kernels, LargeBufferInPiecesMatchesTheDefinition) {
  std::mt19937 gen(11);
  std::vector<unsigned char> data(3 << 20);
  for (auto &b : data) b = static_cast<unsigned char>(gen());
  const uint16_t whole = table_crc(0, data.data(), data.size());
  for (Crc16Kernel limit : {kCrc16Table, kCrc16Clmul, kCrc16Wide}) {
    SCOPED_TRACE(limit);
    crc16_limit_kernel(limit);
    EXPECT_EQ(whole, crc16_update(0, data.data(), data.size()));
    uint16_t crc = 0;
    size_t at = 0;
    while (at < data.size()) {
      size_t piece = std::min<size_t>(gen() % 100000, data.size() - at);
      crc = crc16_update(crc, data.data() + at, piece);
      at += piece;
    }
    EXPECT_EQ(whole, crc);
  }
}
