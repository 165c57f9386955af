#include "report_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>

namespace jix::report {
namespace {

// The whole content of the file, or nothing after the failure has been reported on standard error.
std::optional<std::string> readWholeFile(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::cerr << "cannot open: " << path << '\n';
    return std::nullopt;
  }
  std::string text;
  char chunk[64 * 1024];
  for (;;) {
    size_t got = std::fread(chunk, 1, sizeof chunk, file);
    text.append(chunk, got);
    if (got == sizeof chunk) continue;
    if (std::ferror(file)) {
      // fread leaves errno set by the failed read (a directory opens fine and fails here).
      int error = errno;
      std::fclose(file);
      std::cerr << "cannot open: " << path << ": " << std::strerror(error) << '\n';
      return std::nullopt;
    }
    break;  // end of file
  }
  std::fclose(file);
  return text;
}

}  // namespace

int runReport(const char* path, ReportBody body) {
  std::optional<std::string> source = readWholeFile(path);
  if (!source) return 1;
  try {
    body(*source);
  } catch (const std::exception& e) {
    // The report lines written before the failure stay: they reach standard output before the
    // error report does.
    std::cout.flush();
    std::cerr << "error: " << e.what() << '\n';
    return 1;
  }
  std::cout.flush();
  return 0;
}

}  // namespace jix::report
