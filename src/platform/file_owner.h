// Closing a stream opened for reading when its owner goes out of scope.
// Streams that write keep their explicit, checked plat_close: only there
// does the close tell whether the file is complete.
#pragma once

#include <memory>

#include "file.h"

// Closes the stream it is given; a read stream's close has nothing to tell.
struct PlatReadCloser {
  void operator()(PlatFile *f) const { plat_close(f); }
};

// Owns a stream opened for reading.
using PlatReader = std::unique_ptr<PlatFile, PlatReadCloser>;
