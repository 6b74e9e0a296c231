// A thread of the host layer with the signals the program handles blocked in it, so that their
// handlers run on the program's own threads. Throws std::system_error when no thread can be had.
#pragma once

#include <pthread.h>

#include <csignal>
#include <thread>
#include <utility>

namespace dsa98 {

template <typename Body>
std::thread QuietThread(Body body) {
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT}) sigaddset(&blocked, signal);
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  try {
    std::thread thread(std::move(body));
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
}

}  // namespace dsa98
