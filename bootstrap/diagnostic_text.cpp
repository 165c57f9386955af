// The table behind DiagnosticText: every distinct text once, never released before the process
// ends. Texts live in large chunks; an open-addressing index maps a text to its entry.
//
// Adding a text takes the table's lock. Reading one does not: the entries sit in segments that
// never move once made, so an id read anywhere finds its entry without a lock (an id reaches a
// thread only after the entry was written: through the lock, or through whatever handed the
// thread the text). A thread also remembers the texts it made last, so that making one of them
// again, as a flood of diagnostics does millions of times, costs a hash and a compare.
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "diagnostic.h"

namespace jix {
namespace {

class TextTable {
 public:
  TextTable() { placeEntry(0, std::string_view()); }  // entry 0 is ""

  uint32_t intern(std::string_view text) {
    if (text.empty()) return 0;
    const uint64_t h = hash(text);
    Recent& recent = recent_[h >> (64 - kRecentBits)];
    if (recent.hash == h && recent.id != 0 && this->text(recent.id) == text) return recent.id;
    const uint32_t id = internLocked(text, h);
    recent = Recent{h, id};
    return id;
  }

  std::string_view text(uint32_t id) const {
    const Segment s = segmentOf(id);
    const Entry& e = segments_[s.index].load(std::memory_order_acquire)[s.offset];
    return {e.data, e.size};
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t id = 0;  // 0: empty
  };
  struct Entry {
    const char* data = nullptr;
    uint32_t size = 0;
  };
  // Texts this thread made last, by the top bits of their hash.
  struct Recent {
    uint64_t hash;
    uint32_t id;  // 0: none
  };
  static constexpr int kRecentBits = 8;
  static thread_local Recent recent_[1 << kRecentBits];

  // Segment 0 holds entries 0 to 63; segment k > 0 the 64 << (k - 1) entries from 64 << (k - 1).
  static constexpr int kFirstBits = 6;
  static constexpr int kSegments = 32 - kFirstBits + 1;
  struct Segment {
    size_t index;
    size_t offset;
  };
  static Segment segmentOf(uint32_t id) {
    const uint32_t high = id >> kFirstBits;
    if (high == 0) return {0, id};
    const size_t k = static_cast<size_t>(std::bit_width(high));
    return {k, id - (uint32_t{1} << (k - 1 + kFirstBits))};
  }
  static size_t segmentSize(size_t k) { return k == 0 ? size_t{1} << kFirstBits : size_t{1} << (k - 1 + kFirstBits); }

  uint32_t internLocked(std::string_view text, uint64_t h) {
    std::lock_guard<std::mutex> lock(mutex_);
    if ((count_ + 1) * 2 > slots_.size()) grow();
    size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.id == 0) {
        s.id = count_;
        s.hash = h;
        placeEntry(count_, store(text));
        return s.id;
      }
      if (s.hash == h && this->text(s.id) == text) return s.id;
    }
  }

  // Writes entry `id` (the next one), making its segment first where needed; under the lock.
  void placeEntry(uint32_t id, std::string_view text) {
    const Segment s = segmentOf(id);
    Entry* segment = owned_[s.index].get();
    if (segment == nullptr) {
      owned_[s.index] = std::make_unique<Entry[]>(segmentSize(s.index));
      segment = owned_[s.index].get();
      segments_[s.index].store(segment, std::memory_order_release);
    }
    segment[s.offset] = Entry{text.data(), static_cast<uint32_t>(text.size())};
    count_ = id + 1;
  }

  // Eight bytes a step, the last step reading the last eight bytes (or, in a text shorter than
  // that, two overlapping halves or three single bytes) whole, then mixed so that the low bits
  // (the index's) and the high bits (the recent texts') both depend on every byte.
  static uint64_t hash(std::string_view s) {
    const char* p = s.data();
    size_t n = s.size();
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n > 8; p += 8, n -= 8) h = mix(h, load64(p));
    if (s.size() >= 8) {
      h = mix(h, load64(s.data() + s.size() - 8));
    } else if (n >= 4) {
      h = mix(h, (uint64_t{load32(p)} << 32) | load32(p + n - 4));
    } else if (n != 0) {
      const auto byte = [p](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
      h = mix(h, byte(0) << 16 | byte(n / 2) << 8 | byte(n - 1));
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
  }

  static uint64_t mix(uint64_t h, uint64_t w) {
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    return h ^ (h >> 32);
  }
  static uint64_t load64(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  static uint32_t load32(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    // Sizes stay powers of two, as the masking requires.
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.id == 0) continue;
      size_t i = s.hash & mask;
      while (slots_[i].id != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  // A copy of the text followed by a NUL byte.
  std::string_view store(std::string_view text) {
    constexpr size_t kChunk = 64 * 1024;
    const size_t need = text.size() + 1;
    if (need > chunkLeft_) {
      // A text needing over 16 KiB gets its own chunk, leaving the current one in use. If it needs
      // exactly kChunk bytes, it takes the shared path and fills that chunk.
      size_t n = need > kChunk / 4 ? need : kChunk;
      chunks_.push_back(std::make_unique<char[]>(n));
      if (n != kChunk) {
        std::memcpy(chunks_.back().get(), text.data(), text.size());
        chunks_.back()[text.size()] = '\0';
        return {chunks_.back().get(), text.size()};
      }
      chunkCursor_ = chunks_.back().get();
      chunkLeft_ = n;
    }
    std::memcpy(chunkCursor_, text.data(), text.size());
    chunkCursor_[text.size()] = '\0';
    std::string_view kept(chunkCursor_, text.size());
    chunkCursor_ += need;
    chunkLeft_ -= need;
    return kept;
  }

  std::mutex mutex_;
  uint32_t count_ = 0;  // entries made
  std::atomic<const Entry*> segments_[kSegments] = {};
  std::unique_ptr<Entry[]> owned_[kSegments];
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* chunkCursor_ = nullptr;
  size_t chunkLeft_ = 0;
};

thread_local TextTable::Recent TextTable::recent_[1 << TextTable::kRecentBits] = {};

TextTable& table() {
  static TextTable t;
  return t;
}

}  // namespace

uint32_t DiagnosticText::intern(std::string_view text) { return table().intern(text); }

// Empty text needs no lock.
std::string_view DiagnosticText::view() const { return id_ == 0 ? std::string_view() : table().text(id_); }

std::ostream& operator<<(std::ostream& out, const DiagnosticText& t) { return out << t.view(); }

}  // namespace jix
