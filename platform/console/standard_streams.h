#pragma once

namespace console {

// Opens /dev/null on each of standard input, output and error that is
// closed, so that none of those numbers is taken by the next file the
// program (or a library) opens, and a closed input counts as an empty one.
// Call first thing, before anything else opens a file.
void open_missing_standard_streams();

}  // namespace console
