// Standard input, output and error as the program finds them at its start.
#pragma once

namespace dsa98 {

// Opens each of the descriptors 0, 1 and 2 that is closed on /dev/null (standard input to read,
// the others to write). Without it the first file the program opens would take the number of a
// closed stream, and whatever the program writes to standard error would land in that file (a
// port trace, a CSV). Returns false when one could not be opened.
bool OpenClosedStandardDescriptors() noexcept;

}  // namespace dsa98
