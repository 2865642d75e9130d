/*
 * Wraps std::regex so that each Pattern compiles its expression once, in the constructor, and
 * every query reuses it. The whole-text queries go through regex_match and the others through
 * regex_search or its iterator. Matches hold iterators into the caller's text, so results are
 * copied into strings before they are returned.
 */
#include "tests/support/pattern.h"

#include <iterator>
#include <regex>

namespace testsupport {

struct Pattern::Compiled {
  std::regex expression;
};

namespace {

using Match = std::match_results<std::string_view::const_iterator>;

Pattern::Groups groupsOf(const Match& match) {
  Pattern::Groups groups;
  // A group that took no part in the match becomes an empty string, which keeps later groups at
  // their own numbers.
  for (const auto& group : match) groups.push_back(group.str());
  return groups;
}

}  // namespace

// An expression that does not parse throws std::regex_error here, before any text is tried. Copies
// of a Pattern share the one compiled, constant expression.
Pattern::Pattern(std::string_view expression)
    : compiled_(std::make_shared<const Compiled>(
          Compiled{std::regex(expression.begin(), expression.end())})) {}

bool Pattern::matchesWhole(std::string_view text) const {
  return std::regex_match(text.begin(), text.end(), compiled_->expression);
}

std::optional<Pattern::Groups> Pattern::wholeMatch(std::string_view text) const {
  Match match;
  if (!std::regex_match(text.begin(), text.end(), match, compiled_->expression))
    return std::nullopt;
  return groupsOf(match);
}

bool Pattern::foundIn(std::string_view text) const {
  return std::regex_search(text.begin(), text.end(), compiled_->expression);
}

std::optional<Pattern::Groups> Pattern::firstMatch(std::string_view text) const {
  Match match;
  if (!std::regex_search(text.begin(), text.end(), match, compiled_->expression))
    return std::nullopt;
  return groupsOf(match);
}

std::vector<std::string> Pattern::allMatches(std::string_view text) const {
  std::vector<std::string> matches;
  using Iterator = std::regex_iterator<std::string_view::const_iterator>;
  for (Iterator it(text.begin(), text.end(), compiled_->expression); it != Iterator(); ++it) {
    matches.push_back(it->str());
  }
  return matches;
}

std::string Pattern::replaceAll(std::string_view text, std::string_view replacement) const {
  std::string replaced;
  // Text between matches is copied through, so without a match the result equals the input.
  std::regex_replace(std::back_inserter(replaced), text.begin(), text.end(), compiled_->expression,
                     std::string(replacement));
  return replaced;
}

}  // namespace testsupport
