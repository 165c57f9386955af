// Source locations and the diagnostic record, shared by every stage at both language levels.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "memory.h"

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

// How bad a diagnostic is. Every diagnostic is an error, so the severity has one value and takes no
// room in the record: it compares equal to itself and converts to 1 (static_cast<int>).
struct Severity {
  static const Severity sevError;
  explicit constexpr operator int() const { return 1; }
  friend constexpr bool operator==(Severity, Severity) { return true; }
};
inline constexpr Severity Severity::sevError{};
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

// One record serves the lexer, the parser and the analyser: 16 bytes.
struct Diagnostic {
  [[no_unique_address]] Severity severity = sevError;
  SourceLocation loc;
  DiagnosticText message;

  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// The diagnostics of the lexer and of the parser, in emission order. They are collected straight
// into this list and handed over with it, never copied: one buffer from allocateBuffer, so a flood
// of millions grows by remapping pages rather than by copying them, and the room never written
// costs no memory. It reads like the std::vector<Diagnostic> callers expect (size, indexing,
// contiguous iteration, comparison with a vector) and converts to one where a vector is needed.
class DiagnosticList {
 public:
  using value_type = Diagnostic;
  using size_type = size_t;
  using difference_type = std::ptrdiff_t;
  using reference = Diagnostic&;
  using const_reference = const Diagnostic&;
  using pointer = Diagnostic*;
  using const_pointer = const Diagnostic*;
  using iterator = Diagnostic*;
  using const_iterator = const Diagnostic*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  DiagnosticList() = default;
  DiagnosticList(std::initializer_list<Diagnostic> items) { append(items.begin(), items.size()); }
  DiagnosticList(const std::vector<Diagnostic>& items) { append(items.data(), items.size()); }
  DiagnosticList(const DiagnosticList& other) : items_(other.items_) {}
  DiagnosticList(DiagnosticList&& other) noexcept : items_(std::move(other.items_)) {}
  DiagnosticList& operator=(const DiagnosticList& other) = default;
  DiagnosticList& operator=(DiagnosticList&& other) noexcept = default;

  operator std::vector<Diagnostic>() const { return std::vector<Diagnostic>(begin(), end()); }

  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  size_t capacity() const { return items_.capacity(); }
  Diagnostic* data() { return items_.data(); }
  const Diagnostic* data() const { return items_.data(); }

  Diagnostic& operator[](size_t i) { return items_[i]; }
  const Diagnostic& operator[](size_t i) const { return items_[i]; }
  const Diagnostic& at(size_t i) const {
    if (i >= size()) throw std::out_of_range("DiagnosticList::at");
    return items_[i];
  }
  Diagnostic& front() { return items_[0]; }
  const Diagnostic& front() const { return items_[0]; }
  Diagnostic& back() { return items_.back(); }
  const Diagnostic& back() const { return items_[size() - 1]; }

  iterator begin() { return items_.data(); }
  iterator end() { return items_.data() + items_.size(); }
  const_iterator begin() const { return items_.data(); }
  const_iterator end() const { return items_.data() + items_.size(); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  void push_back(const Diagnostic& d) { items_.push_back(d); }
  void reserve(size_t n) { items_.reserve(n); }
  void clear() { items_.clear(); }
  // Gives back the room past the last diagnostic.
  void shrink_to_fit() { items_.shrinkTo(items_.size()); }

  friend bool operator==(const DiagnosticList& a, const DiagnosticList& b) { return equal(a, b.data(), b.size()); }
  friend bool operator==(const DiagnosticList& a, const std::vector<Diagnostic>& b) {
    return equal(a, b.data(), b.size());
  }

 private:
  void append(const Diagnostic* from, size_t n) {
    items_.reserve(n);
    for (size_t i = 0; i < n; ++i) items_.appendUnchecked(from[i]);
  }
  static bool equal(const DiagnosticList& a, const Diagnostic* b, size_t n) {
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

  GrowArray<Diagnostic> items_;
};

}  // namespace jix
