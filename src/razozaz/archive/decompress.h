// The unpack stage: brings incoming lists and nodediffs into the temp
// directory, unpacked by their archivers or copied.
#pragma once

// Unpacks or copies every list and nodediff found in the incoming
// directories into the temp directory; false when an archiver failed,
// after a status line naming the file.
bool Decompress();
