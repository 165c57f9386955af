// A source text as the lexer reads it: one buffer holding the text followed by kSourcePadding NUL
// bytes, so that the lexer's look-ahead needs no bounds test. A program reads its input straight
// into one (readSourceFile) and hands it to tokenize, which keeps it without copying.
// Level-independent.
#pragma once

#include <cstddef>
#include <string_view>

namespace jix {

inline constexpr size_t kSourcePadding = 16;

class SourceText {
 public:
  SourceText();
  // A copy of the text.
  explicit SourceText(std::string_view text);
  SourceText(SourceText&& other) noexcept;
  SourceText& operator=(SourceText&& other) noexcept;
  SourceText(const SourceText&) = delete;
  SourceText& operator=(const SourceText&) = delete;
  ~SourceText();

  const char* data() const { return buf_; }
  size_t size() const { return size_; }
  std::string_view view() const { return {buf_, size_}; }

  // For readers: room for at least n bytes of text at data(); the bytes already there stay.
  char* reserve(size_t n);
  // Sets the length of the text (at most the room reserved) and writes the padding after it.
  void setSize(size_t n);

 private:
  char* buf_ = nullptr;
  size_t size_ = 0;
  size_t room_ = 0;  // bytes of text the buffer holds besides its padding
};

enum class ReadStatus { ok, cannotOpen, readFailed };

// Reads the whole file at `path` into `out`. On readFailed, `error` is the platform's error number.
ReadStatus readSourceFile(const char* path, SourceText& out, int& error);

}  // namespace jix
