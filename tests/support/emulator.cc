#include "emulator.h"

#include <sstream>

// The command that starts a program of the build, its words parted by
// blanks; empty natively and where the tests start programs themselves.
static const char kEmulator[] = RAZOZAZ_EMULATOR;

// Tells whether the tests run under an emulator.
bool under_emulator() { return RAZOZAZ_EMULATED != 0; }

// Puts the emulator's words before program.
std::vector<std::string> emulated_command(const std::string &program) {
  std::vector<std::string> words;
  std::istringstream emulator(kEmulator);
  std::string word;
  while (emulator >> word) words.push_back(word);
  words.push_back(program);
  return words;
}
