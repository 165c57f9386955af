// Runs a program as a child process and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace jix::testing {

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;  // the exit status; 128 + the signal number when the program was killed
};

struct RunOptions {
  std::vector<std::string> args = {};  // the command-line arguments after the program name
  // The child's whole environment, "NAME=value" each; the sanitizers' option settings of this
  // process are passed on besides.
  std::vector<std::string> env = {};
  bool terminal = false;  // standard output on a pseudo-terminal (raw mode) instead of a file
  std::string workingDir = {};  // where the child starts; empty: this process's own
};

ProgramRun runProgram(const std::string& program, const RunOptions& options);

}  // namespace jix::testing
