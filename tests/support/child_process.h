// Parts of a test run in a child process: as another user, where the test is about what a user
// may and may not do, so that it checks the same as root (in CI) and as anyone else; or with a
// umask and standard descriptors of their own, which the test program keeps as they were.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace dsa98::testing {

struct OtherUser {
  uid_t uid;
  gid_t gid;
};

// The user "nobody" (65534 where there is none).
OtherUser Nobody();

// Whether the test may make files of another user and run as one: it runs as root.
bool CanActAsOtherUser();

// Gives the file or folder to the user (lchown: a link itself).
void GiveTo(const std::filesystem::path& path, OtherUser user);

// Another user as root, else this user (nullopt), for a check of what a user without privileges
// may do; `owned` are given to that user.
std::optional<OtherUser> UnprivilegedUser(std::initializer_list<std::filesystem::path> owned = {});

struct ChildSetup {
  std::optional<OtherUser> user = {};  // none: this process's user
  mode_t umask = 022;
  // When given, standard output and standard error are this file, opened to append.
  std::optional<std::filesystem::path> streams = {};
  // When given, standard input is this file, opened to read.
  std::optional<std::filesystem::path> input = {};
  // The child sees a /dev of its own, so that a write through /dev/stdout that goes wrong cannot
  // replace the machine's: as root a tmpfs in a mount namespace of the child's own, with the links
  // and devices of /dev that tests name; any other user cannot change /dev anyway.
  bool privateDev = false;
};

// Runs `body` in a child process set up so, and returns what it returned; "ended: ..." when the
// child ended any other way, kSkipped when the setup cannot be had on this machine.
inline const std::string kSkipped = "skipped: this machine cannot give the child a /dev of its own";
std::string InChild(const ChildSetup& setup, const std::function<std::string()>& body);

}  // namespace dsa98::testing
