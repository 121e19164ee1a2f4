#include "windows/ignore_patterns.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace {

// Steps of the matcher one match may take: a row of a few hundred bytes needs far fewer, while a
// pattern with nested repeats on a row that almost matches would otherwise run for ages.
constexpr uint32_t MatchLimit = 200000;
// Nesting of the interpreter's backtracking (where the JIT compiler is not available).
constexpr uint32_t DepthLimit = 2000;

std::atomic<int64_t> GiveUps{0};

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// The match data of one thread: a set is read by the worker threads too.
pcre2_match_data* ThreadMatchData() {
  thread_local std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
      pcre2_match_data_create(1, nullptr));
  return data.get();
}

// The library's words for an error code.
std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "unknown error";
  return reinterpret_cast<const char*>(buffer);
}

}  // namespace

struct PatternSet {
  std::vector<std::string> texts;
  std::vector<std::unique_ptr<pcre2_code, CodeDeleter>> codes;
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context;
};

PatternsPtr CompilePatterns(const std::vector<std::string>& patterns, std::string& error) {
  auto set = std::make_shared<PatternSet>();
  set->context.reset(pcre2_match_context_create(nullptr));
  if (!set->context) {
    error = "out of memory";
    return nullptr;
  }
  pcre2_set_match_limit(set->context.get(), MatchLimit);
  pcre2_set_depth_limit(set->context.get(), DepthLimit);
  for (const std::string& text : patterns) {
    if (text.empty()) continue;
    int code = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                                         &code, &offset, nullptr);
    if (compiled == nullptr) {
      error = text + ": " + ErrorText(code) + " at offset " + std::to_string(offset);
      return nullptr;
    }
    // Without the JIT compiler (some machines refuse executable memory) the interpreter matches.
    pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);
    set->codes.emplace_back(compiled);
    set->texts.push_back(text);
  }
  error.clear();
  return set;
}

const std::vector<std::string>& PatternTexts(const PatternSet& set) {
  return set.texts;
}

void CoveredBytes(const PatternSet& set, const uint8_t* row, int64_t length, uint8_t* covered) {
  std::memset(covered, 0, static_cast<size_t>(length));
  pcre2_match_data* data = ThreadMatchData();
  const auto size = static_cast<PCRE2_SIZE>(length);
  for (const auto& code : set.codes) {
    PCRE2_SIZE from = 0;
    while (from <= size) {
      const int result = pcre2_match(code.get(), row, size, from, 0, data, set.context.get());
      if (result < 0) {
        if (result != PCRE2_ERROR_NOMATCH) GiveUps.fetch_add(1, std::memory_order_relaxed);
        break;
      }
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
      const PCRE2_SIZE begin = ovector[0];
      const PCRE2_SIZE end = std::min(ovector[1], size);
      if (begin < end) std::memset(covered + begin, 1, end - begin);
      // An empty match moves on by one byte; \K can leave the end before the start.
      from = end > from ? end : from + 1;
    }
  }
}

int64_t StripPatterns(const PatternSet& set, const uint8_t* row, int64_t length, uint8_t* out) {
  thread_local std::vector<uint8_t> covered;
  covered.resize(static_cast<size_t>(length));
  CoveredBytes(set, row, length, covered.data());
  int64_t kept = 0;
  for (int64_t i = 0; i < length; ++i)
    if (!covered[static_cast<size_t>(i)]) out[kept++] = row[i];
  return kept;
}

int64_t TakePatternGiveUps() {
  return GiveUps.exchange(0, std::memory_order_relaxed);
}
