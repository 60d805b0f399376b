// The banner, the usage text and the lines of the options.
#pragma once

// Prints the three banner lines and the empty line after them.
void print_banner();

// Prints the usage text and does nothing else.
void help();

// The words that the usage text gives the exit code code, or null for a
// code it does not list.
const char *exit_code_words(int code);

// Prints one line for each option, after the usage text of -h and --help.
void help_options();
