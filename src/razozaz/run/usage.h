// The banner and the usage text.
#pragma once

// Prints the three banner lines and the empty line after them.
void print_banner();

// Prints the usage text and does nothing else.
void help();
