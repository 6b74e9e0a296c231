// The host's input files (the key script, the scene), read whole: never waited for, bounded.
#pragma once

#include <cstddef>
#include <string>

namespace dsa98 {

// The bytes of the file. It is opened without waiting (a FIFO would block the open until a
// writer comes), must be a regular file, and may hold at most maxBytes. Throws a HostError
// (Input): "cannot read WHAT PATH: REASON".
std::string ReadInputFile(const std::string& path, const std::string& what, std::size_t maxBytes);

// Everything up to the end of an open descriptor (standard input: a pipe, a terminal or a file),
// at most maxBytes. Throws a HostError (Input): "cannot read WHAT on standard input: REASON".
std::string ReadInputStream(int fd, const std::string& what, std::size_t maxBytes);

// "16 MiB", "4096 bytes": a limit as the messages name it.
std::string SizeText(std::size_t bytes);

}  // namespace dsa98
