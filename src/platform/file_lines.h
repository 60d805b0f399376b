// How plat_move_lines finds the lines it moves: the scans of its buffer,
// one for each kind of processor, and the choice among them, which a test
// may hold to the portable scan.
#pragma once

#include <cstddef>

// The scans, slowest first. Each gives the same results.
enum PlatLineScan {
  kScanBytes = 0,   // eight bytes a word; runs everywhere
  kScanSse2 = 1,    // sixteen bytes a compare (x86-64)
  kScanAvx512 = 2,  // sixty-four bytes a compare, with AVX-512BW
};

// The fastest scan this processor runs.
PlatLineScan plat_best_line_scan();

// Makes plat_move_lines use at most scan from now on (kScanBytes: the
// portable way everywhere); one this processor lacks gives its best.
void plat_limit_line_scan(PlatLineScan scan);

// The scan plat_move_lines uses now.
PlatLineScan plat_line_scan_in_use();

// Counts, with scan (which this processor must run), up to want LFs from
// the start of p[0, len), stopping before the first 0x1A and the first LF
// that has no CR right before it (before p[0] stands a CR when after_cr).
// Returns the LFs counted; *span is the bytes through the want-th LF when
// want were counted, else the offset of the 0x1A or LF without CR that
// stopped the count, else len.
long long plat_scan_lines(PlatLineScan scan, const unsigned char *p, size_t len, bool after_cr,
                          long long want, size_t *span);
