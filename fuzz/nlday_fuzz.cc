// GetNLDay over arbitrary first lines: it never reads outside its line, it
// gives 0 or 1, and when the marker "Day number" is nowhere in what a text
// read sees, it gives 1 and touches neither number.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_scratch.h"
#include "nlnames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = fuzz_path("NODELIST.119");
  fuzz_write_file(path, data, size);
  int16_t day = -777;
  int16_t year = -777;
  int16_t status = GetNLDay(path.c_str(), day, year, 1);
  if (status != 0 && status != 1) abort();
  // What a text-mode read can see: no CR bytes, nothing from a 0x1A on.
  std::string text;
  for (size_t i = 0; i < size && data[i] != 0x1A; ++i)
    if (data[i] != '\r') text += static_cast<char>(data[i]);
  bool has_marker = text.find("Day number") != std::string::npos;
  if (!has_marker && (status != 1 || day != -777 || year != -777)) abort();
  if (status == 0) {
    // The week's move on from whatever was read stays defined arithmetic.
    AddDay(year, day, 7);
  }
  return 0;
}
