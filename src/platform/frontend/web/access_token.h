// The remote seat's access token: what a browser or a script must show on any address but the
// loopback's. 128 random bits from the kernel, or a token of the user's own from a file that no
// one else may read. It is shown on stderr once at the start and never written anywhere else.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dsa98 {

// 32 lower-case hex digits from getrandom(2). Throws HostError (Device) when the kernel gives none.
std::string NewAccessToken();

// The file's first line. The file must be a regular file of this user that neither the group nor
// others may read or write, and the token 16 to 256 printable ASCII characters without blanks.
// Throws HostError (Input) naming the file otherwise.
std::string LoadAccessToken(const std::filesystem::path& file);

// Whether `given` is the token, in a time that does not depend on where they differ.
bool TokenMatches(std::string_view given, std::string_view token);

}  // namespace dsa98
