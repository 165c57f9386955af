// Source locations and the diagnostic record, shared by every stage at both language levels.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace jix {

// A position in the source text. Every byte advances the column by one; a newline byte starts the
// next line. The lexer never makes the all-zero location: only the parser's end-of-file token read
// past the end of the token list carries it.
struct SourceLocation {
  uint32_t line = 0;
  uint32_t column = 0;
  uint32_t offset = 0;  // 0-based byte index, truncated to 32 bits

  friend bool operator==(const SourceLocation&, const SourceLocation&) = default;
};

enum class Severity : uint8_t { sevError = 1 };
inline constexpr Severity sevError = Severity::sevError;

// The text of a diagnostic. Inputs that go wrong everywhere repeat the same few texts millions of
// times, so each distinct text is stored once, in a process-wide table that only grows, and a
// diagnostic holds a 4-byte reference to it. It reads like a string: it converts to
// std::string_view and std::string, compares with strings and prints.
class DiagnosticText {
 public:
  DiagnosticText() = default;  // ""
  DiagnosticText(std::string_view text) : id_(intern(text)) {}
  DiagnosticText(const std::string& text) : id_(intern(text)) {}
  DiagnosticText(const char* text) : id_(intern(text)) {}

  std::string_view view() const;
  operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }
  std::string str() const { return std::string(view()); }
  // The text followed by a NUL byte.
  const char* c_str() const { return id_ == 0 ? "" : view().data(); }
  const char* data() const { return c_str(); }
  size_t size() const { return view().size(); }
  size_t length() const { return view().size(); }
  bool empty() const { return id_ == 0; }
  char operator[](size_t i) const { return view()[i]; }
  std::string substr(size_t pos = 0, size_t n = std::string::npos) const { return std::string(view().substr(pos, n)); }
  size_t rfind(std::string_view part, size_t pos = std::string::npos) const { return view().rfind(part, pos); }
  // A new text: this one with `more` appended.
  DiagnosticText& operator+=(std::string_view more) { return *this = DiagnosticText(str().append(more)); }
  size_t find(std::string_view part, size_t pos = 0) const { return view().find(part, pos); }
  bool contains(std::string_view part) const { return view().find(part) != std::string_view::npos; }
  bool starts_with(std::string_view part) const { return view().starts_with(part); }
  bool ends_with(std::string_view part) const { return view().ends_with(part); }

  // Equal texts share one entry, so equality is one compare.
  friend bool operator==(const DiagnosticText& a, const DiagnosticText& b) { return a.id_ == b.id_; }
  friend bool operator==(const DiagnosticText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const DiagnosticText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const DiagnosticText& a, const char* b) { return a.view() == b; }
  friend std::string operator+(const DiagnosticText& a, std::string_view b) { return a.str().append(b); }
  friend std::string operator+(std::string a, const DiagnosticText& b) { return a.append(b.view()); }
  friend std::string operator+(const char* a, const DiagnosticText& b) { return std::string(a).append(b.view()); }
  friend std::ostream& operator<<(std::ostream& out, const DiagnosticText& t);

 private:
  static uint32_t intern(std::string_view text);
  uint32_t id_ = 0;
};

// One record serves the lexer, the parser and the analyser: 20 bytes.
struct Diagnostic {
  Severity severity = sevError;
  SourceLocation loc;
  DiagnosticText message;

  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

}  // namespace jix
