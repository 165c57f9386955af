// What the two report programs share: reading their input file and turning every way a run can
// fail into an error report on standard error and exit status 1.
#pragma once

#include <memory>

#include "source_file.h"

namespace jix::report {

// The file both programs read, relative to the working directory.
inline constexpr const char* kInputPath = "../_selfhost/src/ast.jix";

// The part of a report program that runs once the whole input is in memory, in the padded buffer
// the lexer reads (it is handed over, not copied). It writes its report lines to std::cout.
using ReportBody = void (*)(SourceText&& source);

// Reads the whole file at `path` and hands its text to `body`; returns the exit status.
//   - the file cannot be opened: "cannot open: " + path on standard error, nothing on standard
//     output, status 1;
//   - reading the opened file fails: "cannot open: " + path + ": " + the platform's message on
//     standard error, nothing on standard output, status 1;
//   - `body` raises a std::exception (a violated invariant inside the front end): the lines it
//     printed so far are flushed, "error: " + the exception's message goes to standard error,
//     status 1;
//   - otherwise standard output is flushed and the status is 0.
int runReport(const char* path, ReportBody body);

// Keeps a result until the process ends. Releasing a whole token list and tree just before the
// exit only costs time, since the exit returns all memory at once, so it is skipped; builds that
// define JIX_RELEASE_AT_EXIT (the sanitizer builds, which check that everything is released)
// release it at once.
template <class T>
void keepUntilExit(std::unique_ptr<T> result) {
#if defined(JIX_RELEASE_AT_EXIT) && JIX_RELEASE_AT_EXIT
  result.reset();
#else
  (void)result.release();
#endif
}

}  // namespace jix::report
