// The system's reason for a failed call, in words.
#pragma once

// The text of a C error number, as the disk calls and the lock leave it
// in errno on every platform ("No space left on device", "Permission
// denied"); "reason unknown" for 0.
const char *plat_error_text(int error_number);
