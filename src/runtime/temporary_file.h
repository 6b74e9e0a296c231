// The program's own files beside an output, which hold its new content until it takes the output's
// place: ".dsa98-XXXXXXXXXXXXXXXX.tmp" (16 hexadecimal digits) in the output's folder, made anew
// (O_EXCL), created no more readable than the finished file will be and never more than by its
// owner, and locked (flock) for as long as the program holds it open, so that a run can tell a
// temporary that a killed run left behind from one that another run is writing.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace dsa98 {

struct Temporary {
  int fd = -1;
  std::filesystem::path path;
};

// Creates a temporary in the folder with the mode `mode` allows and 0600 allows (the umask takes
// from it as from any new file), open for writing and locked.
std::error_code CreateTemporary(const std::filesystem::path& folder, mode_t mode, Temporary& made);

// The mode a new file of the program gets: 0666 less the umask (0600 when the umask cannot be
// read without changing it).
mode_t NewFileMode();

// A name of the program's temporaries, or of the ".dsa98-output-XXXXXX" of its earlier versions.
bool IsTemporaryName(std::string_view name);

// Removes from the folder the temporaries that runs before this one left behind: files of the
// program's names, owned by this user, last written before `runStart`, and held by no run (their
// lock is free). Anything else is left alone, and a folder that cannot be read is no error.
// Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder, std::chrono::system_clock::time_point runStart);

}  // namespace dsa98
