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
  std::vector<bool> compiled;  // each code's JIT form was made
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context;
};

namespace {

// The next match of code k of a set in row[from, size): its start and end, or false.
bool NextMatch(const PatternSet& set, size_t k, const uint8_t* row, PCRE2_SIZE size,
               PCRE2_SIZE from, pcre2_match_data* data, PCRE2_SIZE& begin, PCRE2_SIZE& end) {
  const pcre2_code* code = set.codes[k].get();
  // The JIT form is matched without the interpreter's checks of the arguments, which these are.
  const int result = set.compiled[k]
                         ? pcre2_jit_match(code, row, size, from, 0, data, set.context.get())
                         : pcre2_match(code, row, size, from, 0, data, set.context.get());
  if (result < 0) {
    if (result != PCRE2_ERROR_NOMATCH) GiveUps.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  begin = ovector[0];
  end = std::min(ovector[1], size);
  return true;
}

}  // namespace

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
    set->compiled.push_back(pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE) == 0);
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
  if (length <= 0) return;  // an empty row may come with no buffer at all
  std::memset(covered, 0, static_cast<size_t>(length));
  pcre2_match_data* data = ThreadMatchData();
  const auto size = static_cast<PCRE2_SIZE>(length);
  for (size_t k = 0; k < set.codes.size(); ++k) {
    PCRE2_SIZE from = 0;
    PCRE2_SIZE begin = 0;
    PCRE2_SIZE end = 0;
    while (from <= size && NextMatch(set, k, row, size, from, data, begin, end)) {
      if (begin < end) std::memset(covered + begin, 1, end - begin);
      // An empty match moves on by one byte; \K can leave the end before the start.
      from = end > from ? end : from + 1;
    }
  }
}

int64_t StripPatterns(const PatternSet& set, const uint8_t* row, int64_t length, uint8_t* out) {
  if (length <= 0) return 0;  // an empty row may come with no buffer at all
  if (set.codes.size() == 1) {
    // One pattern: what lies between its matches is copied as it is.
    pcre2_match_data* data = ThreadMatchData();
    const auto size = static_cast<PCRE2_SIZE>(length);
    PCRE2_SIZE from = 0;
    PCRE2_SIZE copied = 0;  // bytes of the row dealt with
    PCRE2_SIZE begin = 0;
    PCRE2_SIZE end = 0;
    int64_t kept = 0;
    while (from <= size && NextMatch(set, 0, row, size, from, data, begin, end)) {
      if (begin < end && begin >= copied) {
        if (begin > copied) std::memcpy(out + kept, row + copied, begin - copied);
        kept += static_cast<int64_t>(begin - copied);
        copied = end;
      }
      from = end > from ? end : from + 1;
    }
    if (size > copied) std::memcpy(out + kept, row + copied, size - copied);
    return kept + static_cast<int64_t>(size - copied);
  }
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
