// SPDX-License-Identifier: MIT
// Running the kestrix-decode executable as a user would: its arguments, the folder it runs in,
// what it writes to standard output and standard error, and how it ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

struct DecoderRun {
  int status = -1;  // exit status; -1 when the process did not exit by itself
  int signal = 0;   // the signal that ended it, or 0
  bool timed_out = false;
  std::string out, err;
};

struct DecoderRunOptions {
  std::string folder;               // working folder; empty: the tests' own
  bool stderr_on_terminal = false;  // standard error on a pseudo-terminal instead of a pipe
};

namespace decoder_process_detail {

// Standard error's end for the parent and for the child: a pipe, or a pseudo-terminal in raw
// mode so that what the program writes arrives unchanged.
inline bool OpenErrorChannel(bool terminal, int* parent_end, int* child_end) {
  if (!terminal) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    *parent_end = ends[0];
    *child_end = ends[1];
    return true;
  }
  if (openpty(parent_end, child_end, nullptr, nullptr, nullptr) != 0) return false;
  termios settings;
  tcgetattr(*child_end, &settings);
  cfmakeraw(&settings);
  tcsetattr(*child_end, TCSANOW, &settings);
  fcntl(*parent_end, F_SETFD, FD_CLOEXEC);
  fcntl(*child_end, F_SETFD, FD_CLOEXEC);
  return true;
}

[[noreturn]] inline void RunChild(const std::vector<std::string>& arguments,
                                  const std::string& folder, int out, int err) {
  if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
  int nothing = open("/dev/null", O_RDONLY);
  if (nothing < 0 || dup2(nothing, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
  std::vector<char*> argv;
  std::string program = KESTRIX_DECODE_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Reads one channel into `text`; false once it has ended (end of file, or the terminal's EIO
// after the child closed its side).
inline bool ReadSome(int fd, std::string* text) {
  char buffer[4096];
  ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) {
    text->append(buffer, static_cast<size_t>(got));
    return true;
  }
  return got < 0 && errno == EINTR;
}

}  // namespace decoder_process_detail

// Whether this machine can give a pseudo-terminal (a container may have none).
inline bool PseudoTerminalsAvailable() {
  int parent_end, child_end;
  if (openpty(&parent_end, &child_end, nullptr, nullptr, nullptr) != 0) return false;
  close(parent_end);
  close(child_end);
  return true;
}

// Runs kestrix-decode with `arguments`; a run that takes longer than a minute is killed.
inline DecoderRun RunDecoder(const std::vector<std::string>& arguments,
                             const DecoderRunOptions& options = {}) {
  using namespace decoder_process_detail;
  DecoderRun run;
  int out[2], err_parent, err_child;
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  if (!OpenErrorChannel(options.stderr_on_terminal, &err_parent, &err_child)) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  pid_t child = fork();
  if (child == 0) RunChild(arguments, options.folder, out[1], err_child);
  close(out[1]);
  close(err_child);

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  pollfd channels[2] = {{out[0], POLLIN, 0}, {err_parent, POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  int open_channels = 2;
  while (child > 0 && open_channels > 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      run.timed_out = true;
      break;
    }
    if (poll(channels, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (channels[i].fd < 0 || channels[i].revents == 0) continue;
      if (!ReadSome(channels[i].fd, texts[i])) {
        channels[i].fd = -1;
        --open_channels;
      }
    }
  }
  close(out[0]);
  close(err_parent);

  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child) {
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  }
  return run;
}
