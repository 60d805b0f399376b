// The banner, the usage text and the lines of the options.
#pragma once

// Prints the three banner lines and the empty line after them.
void print_banner();

// Prints the usage text and does nothing else.
void help();

// Prints one line for each option, after the usage text of -h and --help.
void help_options();
