// Writes that fail as on a full disk: a file size limit (RLIMIT_FSIZE) makes every write past it
// fail with EFBIG, with SIGXFSZ ignored for the while.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace dsa98::testing {

// Runs `call` with files limited to `bytes`, then puts the limit and the signal back.
template <typename F>
void WithFileSizeLimit(rlim_t bytes, F&& call) {
  rlimit saved;
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &small);
  try {
    call();
  } catch (...) {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    throw;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
}

}  // namespace dsa98::testing
