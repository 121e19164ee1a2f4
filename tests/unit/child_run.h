// Runs a piece of a test in a child process with a time limit, for code that might hang: a hang
// then fails the one test instead of stopping the whole run.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// What `work` returned in a child process, or "hung" when it had not finished after `seconds`
// (the child is killed then), or "crashed" when it ended without answering.
inline std::string RunInChild(const std::function<std::string()>& work, int seconds = 10) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no child";
  if (child == 0) {
    close(pipeEnds[0]);
    const std::string answer = work();
    size_t done = 0;
    while (done < answer.size()) {
      const ssize_t n = write(pipeEnds[1], answer.data() + done, answer.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string answer;
  bool ended = false;
  struct pollfd from {
    pipeEnds[0], POLLIN, 0
  };
  while (!ended && poll(&from, 1, seconds * 1000) > 0) {
    char chunk[512];
    const ssize_t n = read(pipeEnds[0], chunk, sizeof chunk);
    if (n <= 0)
      ended = true;
    else
      answer.append(chunk, static_cast<size_t>(n));
  }
  close(pipeEnds[0]);
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (!ended) return "hung";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "crashed";
}
