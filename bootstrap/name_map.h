// A hash table from names to values: open addressing with linear probing and backward-shift
// deletion, so lookups, insertions and deletions stay O(1) without tombstones. Keys are views; the
// caller keeps their bytes alive as long as the table. The table allocates nothing until its first
// insertion, so an unused table (an empty block scope) costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace jix {

// The hash of a name, fed in pieces: eight bytes at a time, then a final mix (with the length) so
// that the low bits (a table's probe start) depend on every byte. A name made of parts hashes as
// their concatenation would, so a prefix shared by many names is hashed once for all of them.
class NameHasher {
 public:
  NameHasher& add(std::string_view part) {
    const char* p = part.data();
    size_t n = part.size();
    length_ += n;
    while (n > 0 && pendingBytes_ != 0) {
      take(static_cast<unsigned char>(*p++));
      --n;
    }
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t w = 0;
      for (int i = 7; i >= 0; --i) w = (w << 8) | static_cast<unsigned char>(p[i]);
      chunk(w);
    }
    while (n-- > 0) take(static_cast<unsigned char>(*p++));
    return *this;
  }
  size_t finish() const {
    uint64_t h = ((h_ ^ pending_) * 0x94D049BB133111EBull) ^ length_;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h == 0 ? 1 : static_cast<size_t>(h);
  }

 private:
  void chunk(uint64_t w) {
    h_ = (h_ ^ w) * 0xBF58476D1CE4E5B9ull;
    h_ ^= h_ >> 31;
  }
  void take(unsigned char c) {
    pending_ |= static_cast<uint64_t>(c) << (8 * pendingBytes_);
    if (++pendingBytes_ == 8) {
      chunk(pending_);
      pending_ = 0;
      pendingBytes_ = 0;
    }
  }
  uint64_t h_ = 0x9E3779B97F4A7C15ull;
  uint64_t pending_ = 0;
  unsigned pendingBytes_ = 0;
  uint64_t length_ = 0;
};

template <class V>
class NameMap {
 public:
  NameMap() = default;
  NameMap(const NameMap& other) { *this = other; }
  NameMap& operator=(const NameMap& other) {
    if (this == &other) return *this;
    clear();
    if (other.size_ == 0) return *this;
    reserveFor(other.size_);
    for (size_t i = 0; i < other.capacity_; ++i) {
      if (other.slots_[i].hash != 0) insertNew(other.slots_[i].hash, other.slots_[i].key, other.slots_[i].value);
    }
    return *this;
  }
  NameMap(NameMap&& other) noexcept { swap(other); }
  NameMap& operator=(NameMap&& other) noexcept {
    if (this != &other) {
      clear();
      swap(other);
    }
    return *this;
  }
  ~NameMap() = default;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // The hash under which a key is stored; lookups of one key in several tables compute it once.
  static size_t hashOf(std::string_view key) { return NameHasher().add(key).finish(); }

  V* find(std::string_view key) { return size_ == 0 ? nullptr : find(key, hashOf(key)); }
  // As find, with the key's hashOf.
  V* find(std::string_view key, size_t h) {
    if (size_ == 0) return nullptr;
    for (size_t i = h & mask(); ; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (s.hash == 0) return nullptr;
      if (s.hash == h && sameKey(s.key, key)) return &s.value;
    }
  }
  // The value of the first entry with hash h that `same(key, value)` accepts, or null: for keys
  // that are not held as one piece.
  template <class Same>
  V* findBy(size_t h, Same&& same) {
    if (size_ == 0) return nullptr;
    for (size_t i = h & mask(); ; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (s.hash == 0) return nullptr;
      if (s.hash == h && same(s.key, s.value)) return &s.value;
    }
  }
  const V* find(std::string_view key) const { return const_cast<NameMap*>(this)->find(key); }
  const V* find(std::string_view key, size_t h) const { return const_cast<NameMap*>(this)->find(key, h); }
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Stores the value unless the key is present; answers whether it stored.
  bool insert(std::string_view key, V value) {
    if (find(key) != nullptr) return false;
    reserveFor(size_ + 1);
    insertNew(hashOf(key), key, std::move(value));
    return true;
  }

  // Stores the value under hash h, which the caller has computed and checked is not yet taken;
  // `key` is kept only for the caller's comparisons.
  V& insertHashed(size_t h, std::string_view key, V value) {
    reserveFor(size_ + 1);
    return insertNew(h, key, std::move(value));
  }

  // The value under the key, made default when absent.
  V& operator[](std::string_view key) {
    if (V* v = find(key)) return *v;
    reserveFor(size_ + 1);
    return insertNew(hashOf(key), key, V());
  }

  // Removes the key; answers whether it was present.
  bool erase(std::string_view key) { return size_ != 0 && erase(key, hashOf(key)); }
  // As erase, with the key's hashOf.
  bool erase(std::string_view key, size_t h) {
    if (size_ == 0) return false;
    size_t i = h & mask();
    for (;; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (s.hash == 0) return false;
      if (s.hash == h && sameKey(s.key, key)) break;
    }
    // Backward shift: pull later members of the probe run into the hole.
    size_t hole = i;
    for (size_t j = (hole + 1) & mask();; j = (j + 1) & mask()) {
      Slot& s = slots_[j];
      if (s.hash == 0) break;
      size_t home = s.hash & mask();
      // s may move into the hole when its home does not lie cyclically in (hole, j].
      bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
      if (!between) {
        slots_[hole] = std::move(s);
        hole = j;
      }
    }
    slots_[hole] = Slot();
    --size_;
    return true;
  }

  void clear() {
    slots_.reset();
    capacity_ = 0;
    size_ = 0;
  }

  // Visits every entry, in no particular order.
  template <class F>
  void forEach(F&& f) const {
    for (size_t i = 0; i < capacity_; ++i) {
      if (slots_[i].hash != 0) f(slots_[i].key, slots_[i].value);
    }
  }

 private:
  struct Slot {
    size_t hash = 0;  // 0 marks an empty slot; stored hashes are never 0
    std::string_view key;
    V value{};
  };

  size_t mask() const { return capacity_ - 1; }

  // A key met again through the view it was stored with compares by address.
  static bool sameKey(std::string_view stored, std::string_view key) {
    return stored.size() == key.size() && (stored.data() == key.data() || stored == key);
  }

  void swap(NameMap& other) noexcept {
    std::swap(slots_, other.slots_);
    std::swap(capacity_, other.capacity_);
    std::swap(size_, other.size_);
  }

  // Keeps the load at most 3/4.
  void reserveFor(size_t n) {
    if (n * 4 <= capacity_ * 3) return;
    size_t cap = capacity_ == 0 ? 8 : capacity_ * 2;
    while (n * 4 > cap * 3) cap *= 2;
    std::unique_ptr<Slot[]> old = std::move(slots_);
    size_t oldCap = capacity_;
    slots_ = std::make_unique<Slot[]>(cap);
    capacity_ = cap;
    size_ = 0;
    for (size_t i = 0; i < oldCap; ++i) {
      if (old[i].hash != 0) insertNew(old[i].hash, old[i].key, std::move(old[i].value));
    }
  }

  V& insertNew(size_t h, std::string_view key, V value) {
    size_t i = h & mask();
    while (slots_[i].hash != 0) i = (i + 1) & mask();
    slots_[i].hash = h;
    slots_[i].key = key;
    slots_[i].value = std::move(value);
    ++size_;
    return slots_[i].value;
  }

  std::unique_ptr<Slot[]> slots_;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

}  // namespace jix
