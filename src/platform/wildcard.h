// DOS wildcard patterns over file names.
#pragma once

// Tells whether name matches the DOS wildcard pattern, case-blind:
// base name and extension are matched apart, '*' and '?' as on DOS.
bool plat_wildcard_match(const char *pattern, const char *name);
