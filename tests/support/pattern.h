// Regular expressions for the tests' checks of program output (the ECMAScript grammar of
// std::regex), compiled in this one source: the standard library's regular expressions
// are templates, and each test source that used them directly spent seconds (and many
// more under the sanitizers) building the same matcher again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class Pattern {
 public:
  // The captured groups of a match, [0] the whole match.
  using Groups = std::vector<std::string>;

  explicit Pattern(std::string_view expression);

  // Whether the whole text matches.
  bool matchesWhole(std::string_view text) const;
  // The groups of a match of the whole text, or nothing.
  std::optional<Groups> wholeMatch(std::string_view text) const;
  // Whether some part of the text matches.
  bool foundIn(std::string_view text) const;
  // The groups of the first match in the text, or nothing.
  std::optional<Groups> firstMatch(std::string_view text) const;
  // Every match in the text, one after another, as the matched text.
  std::vector<std::string> allMatches(std::string_view text) const;
  // The text with every match replaced ($1 and the like name the groups).
  std::string replaceAll(std::string_view text, std::string_view replacement) const;

 private:
  struct Compiled;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace testsupport
