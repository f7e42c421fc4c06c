/*
 * Matches names against shell-style patterns and checks a pattern before it is used.
 * MatchesPattern walks the name once from the left and, on a mismatch, returns to the latest '*'
 * only, so it needs no recursion. MatchSet reads one bracket set for both public functions, which
 * therefore agree on where a set ends; they differ on an unclosed one, which the matcher takes
 * literally and PatternProblem reports.
 */
#include "cli/name_pattern.h"

#include <cstddef>
#include <string>

namespace vorlip::cli {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The set at pattern[p] (a '['), against `c`: the position after its ']',
// or npos when the set is not closed.
std::size_t MatchSet(const std::string& pattern, std::size_t p, char c, bool& hit) {
  std::size_t q = p + 1;
  const bool negated = q < pattern.size() && (pattern[q] == '!' || pattern[q] == '^');
  if (negated) ++q;
  bool in = false;
  // A ']' that comes first is a member and does not close the set, so "[]a]" matches ']' or 'a'.
  for (bool first = true; q < pattern.size() && (first || pattern[q] != ']'); first = false) {
    char low = pattern[q];
    if (low == '\\' && q + 1 < pattern.size()) low = pattern[++q];
    char high = low;
    // A '-' just before the closing ']' is an ordinary member: "[a-]" holds 'a' and '-'.
    if (q + 2 < pattern.size() && pattern[q + 1] == '-' && pattern[q + 2] != ']') {
      q += 2;
      high = pattern[q];
      if (high == '\\' && q + 1 < pattern.size()) high = pattern[++q];
    }
    ++q;
    const unsigned char u = static_cast<unsigned char>(Upper(c)), l = static_cast<unsigned char>(c);
    const unsigned char lo = static_cast<unsigned char>(low), hi = static_cast<unsigned char>(high);
    const unsigned char loU = static_cast<unsigned char>(Upper(low)), hiU = static_cast<unsigned char>(Upper(high));
    // The upper-case comparison lets [a-z] match 'Q'. The plain one is still needed for a range
    // like [_-z], whose ends run backwards once upper-cased.
    if ((l >= lo && l <= hi) || (u >= loU && u <= hiU)) in = true;
  }
  if (q >= pattern.size()) return std::string::npos;
  hit = in != negated;
  return q + 1;
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  std::size_t p = 0, n = 0;
  // Where to go on after the last '*' when what follows it fails: the
  // pattern after the star, and the name one further than before.
  std::size_t starP = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size()) {
      const char c = pattern[p];
      if (c == '*') {
        // The star takes nothing at first and one character more after each failure. "*AB" on
        // "AAB" fails at the second A, goes on again from there and matches.
        starP = ++p;
        starN = n;
        continue;
      }
      if (c == '?') {
        ++p;
        ++n;
        continue;
      }
      if (c == '[') {
        bool hit = false;
        const std::size_t after = MatchSet(pattern, p, name[n], hit);
        if (after != std::string::npos) {
          if (hit) {
            p = after;
            ++n;
            continue;
          }
        } else if (name[n] == '[') {
          ++p;
          ++n;
          continue;
        }
      } else {
        char literal = c;
        std::size_t next = p + 1;
        if (c == '\\' && p + 1 < pattern.size()) {
          literal = pattern[p + 1];
          next = p + 2;
        }
        if (Upper(literal) == Upper(name[n])) {
          p = next;
          ++n;
          continue;
        }
      }
    }
    if (starP == std::string::npos) return false;
    p = starP;
    n = ++starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string PatternProblem(const std::string& pattern) {
  if (pattern.empty()) return "the pattern is empty and matches no name ('*' matches every one)";
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    if (pattern[p] == '\\') {
      ++p;
      continue;
    }
    if (pattern[p] != '[') continue;
    bool hit = false;
    // Only the end of the set matters here; the space is an arbitrary character and `hit` is
    // ignored.
    const std::size_t after = MatchSet(pattern, p, ' ', hit);
    if (after == std::string::npos)
      return "the [ at character " + std::to_string(p + 1) + " of the pattern has no ] to close its set ('\\[' matches a [ itself)";
    // The loop's own increment then moves past the ']'.
    p = after - 1;
  }
  return "";
}

}  // namespace vorlip::cli
