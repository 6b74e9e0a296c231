// Which file a path or a descriptor is: whether two of them are the same file, and whether a path
// is a way to an open descriptor (/dev/stdout, /dev/fd/N, /proc/self/fd/N, /proc/PID/fd/N).
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

namespace dsa98 {

// The same device and inode.
bool SameInode(const struct stat& a, const struct stat& b);

// The same file: the same device and inode when both exist, else the same path once resolved
// (links followed as far as they lead, "." and ".." steps taken, relative to the current folder).
// A path that leads nowhere is never the same as one that exists.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// The path leads to the file open on the descriptor.
bool SameFile(const std::filesystem::path& path, int fd);

// Follows the links at the end of the path one by one, as a write through it would, to the path
// it reaches (which may not exist yet). `beforeLink`, when given, sees each link (its path and
// lstat) before it is followed: it may end the walk there (`stop`, the link is then what is
// reached) or refuse it with an error. ELOOP after as many links as the system follows.
using LinkCheck = std::function<std::error_code(const std::filesystem::path& link, const struct stat& info, bool& stop)>;
std::error_code FollowLinks(const std::filesystem::path& path, std::filesystem::path& reached,
                            const LinkCheck& beforeLink = {});

// An open descriptor named by a path of the process file system.
struct NamedDescriptor {
  bool ours;  // a descriptor of this program; else of another process
  int fd;
};
// The descriptor that the path names itself, without following a link at its end:
// /proc/self/fd/N, /proc/PID/fd/N, /proc/PID/task/TID/fd/N, /dev/fd/N (the folder of the
// descriptors reached through any links), and /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N and
// /proc/self/fd/N by their names where /proc is not there to tell. Nothing for any other path.
std::optional<NamedDescriptor> DescriptorNamedBy(const std::filesystem::path& path);

// Standard output or standard error (in that order) when it is open for writing on the file
// described, else -1.
int StandardStreamOn(const struct stat& file);

}  // namespace dsa98
