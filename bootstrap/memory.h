// Memory for large buffers (source texts, token lists, arena blocks). Requests from kLargeBytes up
// come straight from the kernel and are marked for transparent huge pages, so a large input costs
// few page faults; a large buffer also grows in place or by moving its pages, never by copying.
// Smaller requests use malloc. Level-independent.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>
#include <vector>

namespace jix {

inline constexpr size_t kLargeBytes = size_t{1} << 20;

// Uninitialised memory of at least `bytes` bytes (zero bytes give a valid pointer); throws
// std::bad_alloc when none is left.
void* allocateBuffer(size_t bytes);
// The buffer of `oldBytes` grown or shrunk to `newBytes`, keeping its first min(old, new) bytes.
void* resizeBuffer(void* p, size_t oldBytes, size_t newBytes);
// Frees a buffer from allocateBuffer or resizeBuffer; `bytes` is the size it was made with.
void freeBuffer(void* p, size_t bytes);

}  // namespace jix

namespace jix {

// A growable array of trivially copyable elements in one buffer from allocateBuffer, so a large
// one grows by remapping its pages instead of copying them.
template <class T>
class GrowArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  GrowArray() = default;
  GrowArray(const GrowArray& other) { *this = other; }
  GrowArray& operator=(const GrowArray& other) {
    if (this != &other) {
      clear();
      reserve(other.size_);
      if (other.size_ != 0) std::copy(other.data_, other.data_ + other.size_, data_);
      size_ = other.size_;
    }
    return *this;
  }
  GrowArray(GrowArray&& other) noexcept { swap(other); }
  GrowArray& operator=(GrowArray&& other) noexcept {
    if (this != &other) {
      clear();
      swap(other);
    }
    return *this;
  }
  ~GrowArray() { clear(); }

  void swap(GrowArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }
  void clear() {
    if (data_ != nullptr) freeBuffer(data_, capacity_ * sizeof(T));
    data_ = nullptr;
    size_ = capacity_ = 0;
  }
  void reserve(size_t n) {
    if (n <= capacity_) return;
    data_ = static_cast<T*>(data_ == nullptr ? allocateBuffer(n * sizeof(T))
                                             : resizeBuffer(data_, capacity_ * sizeof(T), n * sizeof(T)));
    capacity_ = n;
  }
  void push_back(const T& v) {
    if (size_ == capacity_) [[unlikely]]
      reserve(capacity_ < 16 ? 16 : capacity_ * 2);
    data_[size_++] = v;
  }
  // The room cut to n elements, at least size(): a large buffer gives back its pages at once.
  void shrinkTo(size_t n) {
    if (n < size_) n = size_;
    if (n >= capacity_ || data_ == nullptr) return;
    if (n == 0) {
      clear();
      return;
    }
    data_ = static_cast<T*>(resizeBuffer(data_, capacity_ * sizeof(T), n * sizeof(T)));
    capacity_ = n;
  }
  // After a reserve that made room for it.
  void appendUnchecked(const T& v) { data_[size_++] = v; }
  // For writers that filled the room past size() through data(): n at most capacity().
  void setSize(size_t n) { size_ = n; }
  size_t capacity() const { return capacity_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A list that only grows at its end, kept in chunks, so it never copies what it holds while it
// grows; takeVector then moves it into an exactly sized std::vector, releasing each chunk as soon as
// it is copied, so that the peak stays near the size of the list itself.
template <class T>
class ChunkedList {
 public:
  ChunkedList() = default;
  ChunkedList(const ChunkedList& other) {
    for (const T& v : other) push_back(v);
  }
  ChunkedList& operator=(const ChunkedList& other) {
    if (this != &other) {
      ChunkedList copy(other);
      swap(copy);
    }
    return *this;
  }
  ChunkedList(ChunkedList&& other) noexcept { swap(other); }
  ChunkedList& operator=(ChunkedList&& other) noexcept {
    if (this != &other) {
      clear();
      swap(other);
    }
    return *this;
  }
  ~ChunkedList() { clear(); }

  void swap(ChunkedList& other) noexcept {
    chunks_.swap(other.chunks_);
    std::swap(size_, other.size_);
    std::swap(left_, other.left_);
    std::swap(cursor_, other.cursor_);
  }

  void push_back(const T& v) {
    if (left_ == 0) [[unlikely]]
      addChunk();
    new (cursor_++) T(v);
    --left_;
    ++size_;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  const T& operator[](size_t i) const {
    size_t c = chunkOf(i);
    return chunks_[c].data[i - chunks_[c].start];
  }
  T& operator[](size_t i) {
    size_t c = chunkOf(i);
    return chunks_[c].data[i - chunks_[c].start];
  }
  const T& back() const { return (*this)[size_ - 1]; }

  class const_iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using reference = const T&;
    using pointer = const T*;
    using iterator_category = std::forward_iterator_tag;
    const_iterator() = default;
    const_iterator(const ChunkedList* list, size_t index) : list_(list), index_(index) {}
    const T& operator*() const { return (*list_)[index_]; }
    const T* operator->() const { return &(*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++index_;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }

   private:
    const ChunkedList* list_ = nullptr;
    size_t index_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

  // The elements in order, as a vector; the list is left empty.
  std::vector<T> takeVector() {
    std::vector<T> out;
    out.reserve(size_);
    for (Chunk& c : chunks_) {
      size_t n = std::min(c.capacity, size_ - c.start);
      out.insert(out.end(), c.data, c.data + n);
      freeBuffer(c.data, c.capacity * sizeof(T));
      c.data = nullptr;
    }
    chunks_.clear();
    size_ = left_ = 0;
    cursor_ = nullptr;
    return out;
  }

  void clear() {
    for (Chunk& c : chunks_) freeBuffer(c.data, c.capacity * sizeof(T));
    chunks_.clear();
    size_ = left_ = 0;
    cursor_ = nullptr;
  }

 private:
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  struct Chunk {
    T* data;
    size_t start;
    size_t capacity;
  };

  void addChunk() {
    // Chunks double from 32 elements up to about a megabyte each.
    size_t capacity = chunks_.empty() ? 32 : std::min(chunks_.back().capacity * 2, std::max<size_t>(kLargeBytes / sizeof(T), 32));
    T* data = static_cast<T*>(allocateBuffer(capacity * sizeof(T)));
    chunks_.push_back(Chunk{data, size_, capacity});
    cursor_ = data;
    left_ = capacity;
  }

  size_t chunkOf(size_t i) const {
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), i,
                               [](size_t index, const Chunk& c) { return index < c.start; });
    return static_cast<size_t>(it - chunks_.begin()) - 1;
  }

  std::vector<Chunk> chunks_;
  size_t size_ = 0;
  size_t left_ = 0;
  T* cursor_ = nullptr;
};

}  // namespace jix
