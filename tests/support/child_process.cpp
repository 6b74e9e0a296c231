/*
 * Runs a function in a forked child and brings its string back through a pipe. The child sets
 * itself up first, and a setup that fails sends its reason in place of the function's result. The
 * parent reads until the pipe closes, then collects the child's status, which overrides the text
 * unless the child exited with 0. Helpers pick the unprivileged user and hand files over to it.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace dsa98::testing {

namespace {

void WriteWhole(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

bool MadePrivateDev() {
  // Private propagation comes before the tmpfs mount: on a shared mount tree the new /dev would
  // spread to the parent's namespace too.
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", "/dev", "tmpfs", MS_NOSUID, "mode=0755") != 0)
    return false;
  bool made = ::symlink("/proc/self/fd", "/dev/fd") == 0;
  const char* const streams[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
  for (int fd = 0; fd < 3; ++fd) made = made && ::symlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), streams[fd]) == 0;
  made = made && ::mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3)) == 0 && ::mknod("/dev/full", S_IFCHR | 0666, makedev(1, 7)) == 0;
  // The mode given to mknod is cut by the umask inherited from the parent, 0666 to 0644 under 022,
  // so it is set again here.
  return made && ::chmod("/dev/null", 0666) == 0 && ::chmod("/dev/full", 0666) == 0;
}

// In the child: everything the setup asks, or the reason it could not be had.
std::string SetUp(const ChildSetup& setup) {
  // Mounting needs root, so this precedes the change of user.
  if (setup.privateDev && ::geteuid() == 0 && !MadePrivateDev()) return kSkipped;
  ::umask(setup.umask);
  if (setup.streams) {
    // The umask is already in force here: under 077 a new file gets 0600. The copies dup2 makes do
    // not carry O_CLOEXEC, so 1 and 2 survive an exec.
    const int fd = ::open(setup.streams->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) return "cannot open the streams";
    ::close(fd);
  }
  if (setup.input) {
    const int fd = ::open(setup.input->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::dup2(fd, 0) < 0) return "cannot open the input";
    ::close(fd);
  }
  if (setup.user) {
    // The groups first: after the user has changed, they could not be dropped any more.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(setup.user->gid, setup.user->gid, setup.user->gid) != 0 ||
        ::setresuid(setup.user->uid, setup.user->uid, setup.user->uid) != 0)
      return std::string("cannot become the other user: ") + std::strerror(errno);
  }
  return "";
}

}  // namespace

OtherUser Nobody() {
  if (const passwd* entry = ::getpwnam("nobody")) return {entry->pw_uid, entry->pw_gid};
  return {65534, 65534};
}

bool CanActAsOtherUser() { return ::geteuid() == 0; }

void GiveTo(const std::filesystem::path& path, OtherUser user) {
  if (::lchown(path.c_str(), user.uid, user.gid) != 0)
    throw std::runtime_error("cannot give " + path.string() + " to another user: " + std::strerror(errno));
}

std::optional<OtherUser> UnprivilegedUser(std::initializer_list<std::filesystem::path> owned) {
  // Without root nothing is given away, and the files keep their owners.
  if (!CanActAsOtherUser()) return std::nullopt;
  for (const auto& path : owned) GiveTo(path, Nobody());
  return Nobody();
}

std::string InChild(const ChildSetup& setup, const std::function<std::string()>& body) {
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return "ended: no pipe";
  const pid_t child = ::fork();
  if (child < 0) return "ended: no fork";
  if (child == 0) {
    ::close(pipe[0]);
    std::string answer = SetUp(setup);
    if (answer.empty()) {
      try {
        answer = body();
      } catch (const std::exception& error) {
        answer = std::string("threw: ") + error.what();
      } catch (...) {
        answer = "threw";
      }
    }
    WriteWhole(pipe[1], answer);
    ::_exit(0);
  }
  ::close(pipe[1]);
  // Reading comes before waitpid: a child whose answer overfills the pipe blocks until it is read,
  // so waiting first would hang both.
  std::string answer;
  char chunk[256];
  for (ssize_t n; (n = ::read(pipe[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    answer.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(pipe[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The number shown is the raw wait status: an exit with 1 reads 256, a kill by SIGKILL reads 9.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "ended: status " + std::to_string(status);
  return answer;
}

}  // namespace dsa98::testing
