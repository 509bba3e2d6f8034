#pragma once
// Reading an open file to its end, the host's one read loop of a whole file:
// a session's text, and a file kept while it is replaced (file_replacement.h).

#include <cstddef>
#include <limits>
#include <string>

enum class WholeFileRead {
    Done,      // read to the end
    Failed,    // a read failed; errno says why
    TooLarge,  // stopped once `bytes` held more than the limit
};

// Appends what `fd` holds from where it stands to its end to `bytes`; a read
// cut short by a signal or not ready yet is taken up again.
WholeFileRead readWholeFile(int fd, std::string* bytes, std::size_t limit = std::numeric_limits<std::size_t>::max());
