// How plat_copy_lines finds the lines it may move raw: the scans of its
// buffer, one for each kind of processor, and the choice among them,
// which a test may hold to the portable scan.
#pragma once

#include <cstddef>

// The scans, slowest first. Each gives the same results.
enum PlatLineScan {
  kScanBytes = 0,   // byte by byte; runs everywhere
  kScanSse2 = 1,    // sixteen bytes a compare (x86-64)
  kScanAvx512 = 2,  // sixty-four bytes a compare, with AVX-512BW
};

// The fastest scan this processor runs.
PlatLineScan plat_best_line_scan();

// Makes plat_copy_lines use at most scan from now on (kScanBytes: the
// portable way everywhere); one this processor lacks gives its best.
void plat_limit_line_scan(PlatLineScan scan);

// The scan plat_copy_lines uses now.
PlatLineScan plat_line_scan_in_use();

// Counts, with scan (which this processor must run), up to want lines
// from the start of p[0, len) that plat_copy_lines may move raw and that
// end within it; their bytes go into *span.
long long plat_unchanged_lines(PlatLineScan scan, const unsigned char *p, size_t len,
                               long long want, size_t *span);
