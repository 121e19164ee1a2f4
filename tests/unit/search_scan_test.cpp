// The byte-level core of the string search: the first candidate of a plan, held to a plain
// position-by-position model on bytes drawn so that probes match often and patterns seldom, with
// the last byte the contract lets it read just before a page it may not read.
#include "commands/search_scan.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes placed so that the first one after them lies on a page that cannot be read: a read past
// what the caller handed over ends the test with a fault.
class GuardedBytes {
 public:
  explicit GuardedBytes(size_t capacity) {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    dataPages_ = (capacity + page_ - 1) / page_;
    void* room = mmap(nullptr, (dataPages_ + 1) * page_, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    room_ = room == MAP_FAILED ? nullptr : static_cast<uint8_t*>(room);
    if (room_ != nullptr) mprotect(room_ + dataPages_ * page_, page_, PROT_NONE);
  }
  ~GuardedBytes() {
    if (room_ != nullptr) munmap(room_, (dataPages_ + 1) * page_);
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  bool ok() const { return room_ != nullptr; }
  // The bytes copied so that the last of them stands just before the guard page.
  const uint8_t* Place(const std::vector<uint8_t>& bytes) {
    uint8_t* at = room_ + dataPages_ * page_ - bytes.size();
    std::memcpy(at, bytes.data(), bytes.size());
    return at;
  }

 private:
  size_t page_ = 0;
  size_t dataPages_ = 0;
  uint8_t* room_ = nullptr;
};

uint8_t Folded(uint8_t c, bool fold) {
  return fold ? FoldCase(c) : c;
}

// The first position below `limit` where the whole pattern stands (folded when `fold`).
int64_t ModelHit(const std::vector<uint8_t>& data, int64_t limit, const std::string& pattern,
                 bool fold) {
  const auto m = static_cast<int64_t>(pattern.size());
  for (int64_t i = 0; i < limit; ++i) {
    int64_t j = 0;
    while (j < m && Folded(data[static_cast<size_t>(i + j)], fold) ==
                        static_cast<uint8_t>(pattern[static_cast<size_t>(j)]))
      ++j;
    if (j == m) return i;
  }
  return limit;
}

// The first position below `limit` of a byte equal to (or, with `fold`, folding to) `anchor`.
int64_t ModelAnchor(const std::vector<uint8_t>& data, int64_t limit, uint8_t anchor, bool fold) {
  for (int64_t i = 0; i < limit; ++i)
    if (Folded(data[static_cast<size_t>(i)], fold) == anchor) return i;
  return limit;
}

uint64_t Next(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// Bytes that only one bit sets apart from a letter's two cases or from a sign ('!' and 1, '@'
// and '`', '[' and '{'), which a scan that folds too much or too little would take for a hit.
constexpr char Alphabet[] = "aAmMzZ!\x01@`[{\xcd\xed";

// Pattern lengths about the widths the scan looks at at once (16 and 64 bytes a step).
const int PatternLengths[] = {1, 2, 3, 15, 16, 17, 33, 64, 65, 70};

TEST(SearchScan, ContiguousPlanFindsTheFirstHitAsTheModelDoes) {
  GuardedBytes guarded(4096);
  ASSERT_TRUE(guarded.ok());
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int length : PatternLengths) {
    for (bool fold : {false, true}) {
      for (int trial = 0; trial < 300; ++trial) {
        std::string pattern;
        for (int k = 0; k < length; ++k)
          pattern += static_cast<char>(
              Folded(static_cast<uint8_t>(Alphabet[Next(state) % (sizeof Alphabet - 1)]), fold));
        const auto size = static_cast<int64_t>(length + Next(state) % 300);
        std::vector<uint8_t> data(static_cast<size_t>(size));
        for (uint8_t& b : data)
          b = static_cast<uint8_t>(Alphabet[Next(state) % (sizeof Alphabet - 1)]);
        // Now and then the pattern itself, in either case, at a place near a step's edge.
        if (trial % 3 == 0) {
          const auto at =
              static_cast<size_t>(Next(state) % static_cast<uint64_t>(size - length + 1));
          for (int k = 0; k < length; ++k) {
            auto c = static_cast<uint8_t>(pattern[static_cast<size_t>(k)]);
            if (fold && c >= 'a' && c <= 'z' && Next(state) % 2 == 0) c -= 32;
            data[at + static_cast<size_t>(k)] = c;
          }
        }
        const int64_t limit = size - length + 1;
        const ScanPlan plan = ContiguousPlan(pattern, fold);
        const int64_t got = FindCandidate(guarded.Place(data), limit, plan);
        ASSERT_EQ(got, ModelHit(data, limit, pattern, fold))
            << "length " << length << " fold " << fold << " trial " << trial;
      }
    }
  }
}

TEST(SearchScan, AnchorPlanFindsTheFirstByteAsTheModelDoes) {
  GuardedBytes guarded(4096);
  ASSERT_TRUE(guarded.ok());
  uint64_t state = 0xD1B54A32D192ED03ull;
  for (char anchor : std::string(Alphabet)) {
    for (bool fold : {false, true}) {
      const uint8_t target = Folded(static_cast<uint8_t>(anchor), fold);
      for (int trial = 0; trial < 100; ++trial) {
        const auto size = static_cast<int64_t>(1 + Next(state) % 300);
        std::vector<uint8_t> data(static_cast<size_t>(size));
        for (uint8_t& b : data) {
          b = static_cast<uint8_t>(Alphabet[Next(state) % (sizeof Alphabet - 1)]);
          if (Folded(b, fold) == target && Next(state) % 8 != 0) b = 'q';  // hits stay rare
        }
        const int64_t got = FindCandidate(guarded.Place(data), size, AnchorPlan(target, fold));
        ASSERT_EQ(got, ModelAnchor(data, size, target, fold))
            << "anchor " << static_cast<int>(target) << " fold " << fold << " trial " << trial;
      }
    }
  }
}

TEST(SearchScan, NothingToFind) {
  const std::vector<uint8_t> data(200, 'a');
  EXPECT_EQ(FindCandidate(data.data(), 100, ContiguousPlan("", false)), 100);
  EXPECT_EQ(FindCandidate(data.data(), 0, ContiguousPlan("a", false)), 0);
}

}  // namespace
