// The emulator that runs the programs of a cross build on this machine
// (qemu-user, wine), for tests that start a program themselves.
#pragma once

#include <string>
#include <vector>

// Tells whether the tests run under an emulator.
bool under_emulator();

// The words that run program here: qemu-user's command before it, or
// program alone in a native build and under wine.
std::vector<std::string> emulated_command(const std::string &program);
