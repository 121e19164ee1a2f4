// The signal mask of the long scans' worker threads.
#pragma once
#include <pthread.h>

#include <csignal>

// Holds back, while it lives, every signal but those a fault raises: threads started meanwhile
// keep that mask, so Ctrl-Z, a continue or a resize is handled on the thread that draws and
// never while it is halfway through writing a frame to the terminal.
struct WorkerSignalMask {
  sigset_t previous;
  WorkerSignalMask() {
    sigset_t block;
    sigfillset(&block);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP})
      sigdelset(&block, signal);
    pthread_sigmask(SIG_BLOCK, &block, &previous);
  }
  ~WorkerSignalMask() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
};
