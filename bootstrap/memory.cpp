/*
 * Gets, resizes and frees raw buffers, using the byte count alone to choose between kernel
 * mappings and malloc. No record of that choice is kept, so callers must pass back the exact size
 * a buffer has.
 */
#include "memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace jix {
namespace {

bool isLarge(size_t bytes) { return bytes >= kLargeBytes; }

void* mapLarge(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  // Advice only: without huge pages the buffer works the same, with more page faults.
  madvise(p, bytes, MADV_HUGEPAGE);
  return p;
}

}  // namespace

void* allocateBuffer(size_t bytes) {
  if (isLarge(bytes)) return mapLarge(bytes);
  // malloc(0) may return null, which the next line would take for failure.
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// On failure this throws before touching p, so the old buffer stays valid and owned by the caller.
void* resizeBuffer(void* p, size_t oldBytes, size_t newBytes) {
  if (isLarge(oldBytes) && isLarge(newBytes)) {
    void* q = mremap(p, oldBytes, newBytes, MREMAP_MAYMOVE);
    if (q == MAP_FAILED) throw std::bad_alloc();
    madvise(q, newBytes, MADV_HUGEPAGE);
    return q;
  }
  if (!isLarge(oldBytes) && !isLarge(newBytes)) {
    void* q = std::realloc(p, newBytes == 0 ? 1 : newBytes);
    if (q == nullptr) throw std::bad_alloc();
    return q;
  }
  // Only a resize across kLargeBytes copies: 1048575 to 1048576 bytes maps a new buffer, copies
  // 1048575 bytes, then frees the old one with free.
  void* q = allocateBuffer(newBytes);
  std::memcpy(q, p, oldBytes < newBytes ? oldBytes : newBytes);
  freeBuffer(p, oldBytes);
  return q;
}

void freeBuffer(void* p, size_t bytes) {
  if (p == nullptr) return;
  if (isLarge(bytes)) {
    munmap(p, bytes);
  } else {
    std::free(p);
  }
}

}  // namespace jix
