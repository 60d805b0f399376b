// Builders of node lists and nodediffs for tests: lists whose header
// carries a correct CRC, and diffs that turn one list into another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The CRC-16 of the bytes of text, from 0.
uint16_t crc_of(const std::string &text);

// The CRC a list's header must carry: that of every byte after the first
// LF of the list as stored (0 when there is no LF).
uint16_t crc_after_first_line(const std::string &list);

// text with every CR gone: its lines end in LF alone, as after a Unix
// conversion.
std::string lf_only(const std::string &text);

// crc in five decimal digits, as razozaz prints a CRC ("00984").
std::string crc_digits(uint16_t crc);

// A realistic nodelist header line ending in CR LF, such as
// ";A Testnet Nodelist for Friday, January 5, 1996 -- Day number 005 : 12345\r\n":
// the weekday and date follow from day and year, the year comes right after
// the second comma, the day has three digits and crc stands after " : ".
std::string nodelist_header(int day, int year, uint16_t crc);

// The lines joined, each followed by CR LF.
std::string crlf_lines(const std::vector<std::string> &lines);

// A whole list: its header for day and year with the correct CRC, then the
// lines (given without line ends), each ending in CR LF.
std::string make_nodelist(int day, int year, const std::vector<std::string> &lines);

// The nodediff that turns old_list into new_list: the old list's first line
// as stored, then "A", "C" and "D" commands over whole lines (a line is
// everything up to and including its LF), each command ending in CR LF and
// each data line as new_list stores it. Unchanged stretches become "C",
// removed lines "D" and new lines "A" with their data; a changed stretch
// gives its "D" before its "A".
std::string make_nodediff(const std::string &old_list, const std::string &new_list);

// Applies diff to old_list as a node would, into made: the diff's first
// line must be the old list's, then each "A" command adds the lines after
// it, "C" copies and "D" skips lines of the old list, up to a line that
// starts with the end mark 0x1A or the end of the diff. False when the
// first lines differ, a command is not one of these or reaches past the
// end of either file.
bool apply_nodediff(const std::string &old_list, const std::string &diff, std::string *made);

// The lines of text, each with its own line end (a last line without LF
// stays without one).
std::vector<std::string> split_lines(const std::string &text);
