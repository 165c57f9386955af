// The table behind DiagnosticText: every distinct text once, never released before the process
// ends. Texts live in large chunks; an open-addressing index maps a text to its entry.
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "diagnostic.h"

namespace jix {
namespace {

// Turns each distinct text into a small id and back. intern probes slots_ by hash and, for a new
// text, copies the bytes into a chunk and appends a view to texts_, whose index is the id. Ids
// start at 1 for non-empty texts, so id 0 can mean both "" and a free slot. One mutex guards all
// of it.
class TextTable {
 public:
  TextTable() { texts_.emplace_back(); }  // entry 0 is ""

  uint32_t intern(std::string_view text) {
    if (text.empty()) return 0;
    const uint64_t h = hash(text);
    std::lock_guard<std::mutex> lock(mutex_);
    // At most half the slots are used, so the probe below always reaches a match or a free slot.
    // With 64 slots, 31 entries (counting "") still fit; at 32, 33 * 2 > 64 doubles the index
    // first.
    if ((texts_.size() + 1) * 2 > slots_.size()) grow();
    size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.id == 0) {
        s.id = static_cast<uint32_t>(texts_.size());
        s.hash = h;
        texts_.push_back(store(text));
        return s.id;
      }
      // Different texts can share a hash, so the bytes decide.
      if (s.hash == h && texts_[s.id] == text) return s.id;
    }
  }

  // The lock covers reading texts_, which a concurrent push_back may reallocate; the returned view
  // points into a chunk, which never moves.
  std::string_view text(uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    return texts_[id];
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t id = 0;  // 0: empty
  };

  static uint64_t hash(std::string_view s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
    return h;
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
  std::vector<std::string_view> texts_;
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* chunkCursor_ = nullptr;
  size_t chunkLeft_ = 0;
};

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
