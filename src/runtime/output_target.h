// Where the bytes of an output go, found before anything is written.
//
// The path is followed link by link as a write through it would follow it. An open descriptor
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/PID/fd/N, a link to one, or the
// very file that standard output or standard error is open on) is a stream: it is written where
// the stream stands, never emptied or replaced. A device, a FIFO or a socket is written in place.
// A regular file is replaced or written over, a missing one created (OutputFile says how).
//
// In a folder that every user may write and that is sticky (/tmp), a link is followed only when
// it belongs to this user or to the folder's owner, and a file that belongs to another user (not
// the folder's owner) is not written: the rules the kernel applies to its own opens there
// (protected_symlinks, protected_regular), which cannot act when the program follows the links
// itself.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace dsa98 {

enum class OutputKind {
  Stream,   // an open descriptor: this program's (written through a duplicate) or another process's
  Device,   // a device, a FIFO or a socket
  Regular,  // a regular file that exists
  New,      // nothing there yet
};

struct OutputTarget {
  OutputKind kind = OutputKind::New;
  std::filesystem::path path;  // links followed; for a stream of another process its /proc path
  int descriptor = -1;         // a stream of this program
  struct stat info {};         // a regular file or a device as found
};

// What the program itself refuses (an error of permission, as the kernel's own rules give).
enum class OutputRefusal {
  LinkOfAnotherUser = 1,  // a link in a shared sticky folder that is neither ours nor the folder owner's
  FileOfAnotherUser,      // a file there of another user than us and the folder's owner
};
const std::error_category& OutputRefusalCategory();
std::error_code MakeOutputRefusal(OutputRefusal refusal);

// The system's error or a refusal, else none and `found` says where the output goes.
std::error_code FindOutputTarget(const std::filesystem::path& target, OutputTarget& found);

// Opens a stream or a device target for writing in place, without blocking and without creating,
// emptying or appending less than the stream does: this program's own descriptor is duplicated
// (its offset and its appending are the stream's), another process's is opened to append.
std::error_code OpenInPlace(const OutputTarget& target, int& fd);

}  // namespace dsa98
