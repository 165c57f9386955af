/*
 * Keeps a source text in one owned buffer that ends in kSourcePadding zero bytes, and fills it
 * from a file. Writers call reserve, write through the returned pointer, then call setSize, which
 * fixes the length and zeroes the padding. Allocation, resizing and release all count room_ plus
 * the padding, so room_ must match the real buffer.
 */
#include "source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "memory.h"

namespace jix {

SourceText::SourceText() {
  reserve(0);
  setSize(0);
}

SourceText::SourceText(std::string_view text) {
  reserve(text.size());
  if (!text.empty()) std::memcpy(buf_, text.data(), text.size());
  setSize(text.size());
}

SourceText::SourceText(SourceText&& other) noexcept
    : buf_(std::exchange(other.buf_, nullptr)), size_(std::exchange(other.size_, 0)), room_(std::exchange(other.room_, 0)) {}

SourceText& SourceText::operator=(SourceText&& other) noexcept {
  if (this != &other) {
    if (buf_ != nullptr) freeBuffer(buf_, room_ + kSourcePadding);
    buf_ = std::exchange(other.buf_, nullptr);
    size_ = std::exchange(other.size_, 0);
    room_ = std::exchange(other.room_, 0);
  }
  return *this;
}

SourceText::~SourceText() {
  if (buf_ != nullptr) freeBuffer(buf_, room_ + kSourcePadding);
}

// Never shrinks. Growing may move the buffer, so earlier pointers must not be used afterwards.
char* SourceText::reserve(size_t n) {
  if (buf_ == nullptr) {
    buf_ = static_cast<char*>(allocateBuffer(n + kSourcePadding));
    room_ = n;
  } else if (n > room_) {
    buf_ = static_cast<char*>(resizeBuffer(buf_, room_ + kSourcePadding, n + kSourcePadding));
    room_ = n;
  }
  return buf_;
}

void SourceText::setSize(size_t n) {
  // Clamped to the reserved room: with room 10, a request for 12 gives 10, and the padding still
  // fits.
  size_ = n <= room_ ? n : room_;
  std::memset(buf_ + size_, 0, kSourcePadding);
}

ReadStatus readSourceFile(const char* path, SourceText& out, int& error) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ReadStatus::cannotOpen;
  struct stat st {};
  // The size is a first guess only: the file may grow while it is read, and pipes report none.
  size_t room = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 64 * 1024;
  SourceText text;
  size_t size = 0;
  for (;;) {
    // Keeps the read length above zero, since a zero-length read would look like end of file. A
    // 100-byte file gets room 101, so the second read can see the end without growing.
    if (size == room) room *= 2;
    char* buf = text.reserve(room);
    ssize_t got = ::read(fd, buf + size, room - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      ::close(fd);
      return ReadStatus::readFailed;
    }
    if (got == 0) break;
    size += static_cast<size_t>(got);
  }
  ::close(fd);
  text.setSize(size);
  // `out` changes only on success.
  out = std::move(text);
  return ReadStatus::ok;
}

}  // namespace jix
