#include "report_input.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <utility>

namespace jix::report {

int runReport(const char* path, ReportBody body) {
  SourceText source;
  int error = 0;
  switch (readSourceFile(path, source, error)) {
    case ReadStatus::cannotOpen:
      std::cerr << "cannot open: " << path << '\n';
      return 1;
    case ReadStatus::readFailed:
      // A directory opens fine and fails here.
      std::cerr << "cannot open: " << path << ": " << std::strerror(error) << '\n';
      return 1;
    case ReadStatus::ok:
      break;
  }
  try {
    body(std::move(source));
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
