// What the two report programs share: reading their input file and turning every way a run can
// fail into an error report on standard error and exit status 1.
#pragma once

#include <string>

namespace jix::report {

// The file both programs read, relative to the working directory.
inline constexpr const char* kInputPath = "../_selfhost/src/ast.jix";

// The part of a report program that runs once the whole input is in memory. It writes its report
// lines to std::cout.
using ReportBody = void (*)(const std::string& source);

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

}  // namespace jix::report
