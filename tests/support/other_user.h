// A run of the binary by a user other than the one that keeps a file, so
// that the run may not read it. CI runs as root, which reads everything:
// there the binary runs as nobody (65534) over a setup given to that user,
// and the kept file stays root's. A test of an ordinary user runs the
// binary as itself and takes the file's rights away. Windows has no second
// user here.
#pragma once

#include <string>

// Why no run here can be kept from a file; "" when one can.
std::string other_user_missing();

// The user number the binary is to run as (see start_process): 65534 for
// a test run as root, else -1, the test's own.
int run_user();

// Gives dir and all it holds to run_user() (nothing for the test's own).
void give_to_run_user(const std::string &dir);

// Makes the file at path one that run_user() may not read: root's alone
// (mode 0600) for a test run as root, else one without rights.
void keep_from_run_user(const std::string &path);
