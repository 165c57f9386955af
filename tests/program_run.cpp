/*
 * Starts a program as a child with its own arguments and environment, waits for it to end and
 * returns its output and status. Standard error goes to a scratch file, standard output to a
 * second one or, on request, to a pseudo-terminal. The files are read after the child has been
 * waited for, but the terminal is drained before that, since a child that fills its buffer would
 * block and never exit.
 */
#include "program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "text_file.h"

namespace jix::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> childEnvironment(const RunOptions& options) {
  std::vector<std::string> env = options.env;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  }
  return env;
}

// The pseudo-terminal pair; the child writes to `follower`, the parent reads `leader`.
struct Terminal {
  int leader = -1;
  int follower = -1;
};

Terminal openTerminal() {
  Terminal t;
  // O_NOCTTY keeps the pair from becoming this process's controlling terminal. The leader must be
  // granted and unlocked before the follower can be opened.
  t.leader = posix_openpt(O_RDWR | O_NOCTTY);
  if (t.leader < 0 || grantpt(t.leader) != 0 || unlockpt(t.leader) != 0) throw std::runtime_error("no pty");
  t.follower = open(ptsname(t.leader), O_RDWR | O_NOCTTY);
  if (t.follower < 0) throw std::runtime_error("cannot open the pty");
  // Raw mode: the bytes arrive as written, without "\n" becoming "\r\n".
  termios mode{};
  tcgetattr(t.follower, &mode);
  cfmakeraw(&mode);
  tcsetattr(t.follower, TCSANOW, &mode);
  return t;
}

// Everything the child writes to the terminal; ends when its last copy of the follower closes.
std::string drain(int leader) {
  std::string text;
  char chunk[4096];
  for (;;) {
    ssize_t got = read(leader, chunk, sizeof chunk);
    if (got > 0) {
      text.append(chunk, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      return text;  // EIO once the follower is closed everywhere
    }
  }
}

}  // namespace

ProgramRun runProgram(const std::string& program, const RunOptions& options) {
  ScratchDir scratch;
  fs::path outPath = scratch.path() / "stdout.txt";
  fs::path errPath = scratch.path() / "stderr.txt";
  std::vector<std::string> env = childEnvironment(options);
  // argv and envp point into program, options.args and env, so those strings must stay unchanged
  // until execve.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  Terminal terminal;
  if (options.terminal) terminal = openTerminal();

  pid_t pid = fork();
  // The child leaves through _exit, which does not flush stdio buffers inherited from the parent.
  // Status 126 means the setup failed, 127 that execve did.
  if (pid == 0) {
    int out =
        options.terminal ? terminal.follower : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(126);
    if (!options.workingDir.empty() && chdir(options.workingDir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (options.terminal) close(terminal.leader);
    // This runs after chdir, so a relative program path is resolved from workingDir; PATH is not
    // searched.
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  ProgramRun result;
  if (options.terminal) {
    // While the parent holds its own follower open, drain would never see the end of the output.
    close(terminal.follower);
    if (pid > 0) result.out = drain(terminal.leader);
    close(terminal.leader);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return result;
  // A child killed by signal 11 gives 128 + 11 = 139.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!options.terminal) result.out = readText(outPath);
  result.err = readText(errPath);
  return result;
}

}  // namespace jix::testing
