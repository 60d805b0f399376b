// --status: what the setup holds and since when, from the record and the
// disk alone, for the operator (one screen, the first trouble first) or,
// with --json, for a monitoring agent (one JSON object).
#pragma once

// Reads the settings (a mistake: its lines, and 7), then prints the status
// of the setup as text or, when json, as one JSON object; no lock is held,
// nothing is written, unpacked or run. Returns 0 when all is well, else
// the exit code that names the first trouble.
int status_mode(const char *settings_file, bool json);
