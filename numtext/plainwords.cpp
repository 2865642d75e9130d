/*
 * Turns a fault, a number or a rejected token into the text of a message; the functions here only
 * return strings, and the stopping is left to the caller. The file messages start from the name
 * and the fault code, and some look at the current folder again to add a likely cause. The token
 * messages test the text itself, from the most telling sign to the most general, and pass it
 * through one quoting routine so that outside bytes cannot upset the console line.
 */
#include "numtext/plainwords.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "numtext/decimal.h"
#include "numtext/tokens.h"
#include "platform/samefile.h"

namespace numtext {

namespace {

std::string currentFolder() {
  const std::string folder = platform::osCurrentFolder();
  return folder.empty() ? std::string("the current folder") : folder;
}

// The sizes are compared first because std::equal reads as many characters of `b` as `a` has. The
// casts are needed because std::tolower is undefined for a negative char.
bool sameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A file of the current folder whose name differs from `name` only in capitals.
std::string namesakeOf(std::string_view name) {
  // Only the current folder is searched, and its entries hold no slash, so a name with a folder
  // part finds no namesake. A folder that cannot be opened just leaves the hint out.
  DIR* folder = opendir(".");
  if (folder == nullptr) return "";
  std::string namesake;
  while (const dirent* entry = readdir(folder)) {
    const std::string_view other = entry->d_name;
    if (other != name && sameLetters(other, name)) {
      // Copied before closedir, since the entry's memory belongs to the open folder stream.
      namesake = other;
      break;
    }
  }
  closedir(folder);
  return namesake;
}

}  // namespace

std::string inputFileWords(std::string_view file, Fault code, std::string_view holds) {
  const std::string name(file);
  if (code == Fault::fileNotFound) {
    std::string words =
        name + " not found in " + currentFolder() + " (it holds " + std::string(holds) + ")";
    const std::string namesake = namesakeOf(file);
    if (!namesake.empty()) words += "; there is " + namesake + ", but the name must be " + name;
    return words;
  }
  if (code == Fault::accessDenied) {
    return "cannot read " + name + " in " + currentFolder() + ": " + faultCauseText(code) +
           " (a folder of that name, or no right to read it)";
  }
  return "cannot read " + name + " in " + currentFolder() + ": " + faultCauseText(code);
}

std::string outputFileWords(std::string_view file, Fault code, bool created) {
  const std::string name(file);
  // Before creation, badNumber can mean that the output is an input already read: a name from
  // readFileAt selects those words, and an empty answer falls through to the general ones.
  if (!created && code == Fault::badNumber) {
    if (const std::string input = platform::readFileAt(name); !input.empty()) {
      return overInputWords(name, input);
    }
  }
  if (!created) {
    std::string words =
        "cannot create " + name + " in " + currentFolder() + ": " + faultCauseText(code);
    if (code == Fault::accessDenied) {
      words += " (a folder of that name, or no right to write in the folder)";
    }
    return words;
  }
  return "cannot write " + name + ": " + faultCauseText(code) +
         "; what was written before the stop stays in it";
}

std::string overInputWords(std::string_view output, std::string_view input) {
  return std::string(output) + " is the same file as " + std::string(input) +
         ", which the run reads; nothing is written over an input";
}

std::string shortNumber(Real6 x) {
  if (x.isZero()) return "0";
  const DecimalDigits d = decimalDigits(x);
  // Four significant digits, cut, without the zeros at the end.
  std::string digits(d.digits.data(), 4);
  // Only a non-zero value gets here, so at least the leading digit stays: 9800 becomes 98, and
  // with exponent -2 the text is 0.098.
  digits.erase(digits.find_last_not_of('0') + 1);
  std::string text = x.isNegative() ? "-" : "";
  if (d.exponent >= -4 && d.exponent < 7) {
    if (d.exponent < 0) return text + "0." + std::string(-d.exponent - 1, '0') + digits;
    // Zeros fill up the whole part: digits 15 with exponent 6 give 1500000. Digits 1234 with
    // exponent 2 need none and split into 123.4.
    digits.resize(std::max(digits.size(), static_cast<std::size_t>(d.exponent + 1)), '0');
    text += digits.substr(0, d.exponent + 1);
    if (digits.size() > static_cast<std::size_t>(d.exponent + 1)) {
      text += "." + digits.substr(d.exponent + 1);
    }
    return text;
  }
  text += digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  return text + "e" + (d.exponent < 0 ? "-" : "+") + std::to_string(std::abs(d.exponent));
}

std::string quotedText(std::string_view text, char quote) {
  constexpr std::size_t kShown = 24;
  std::string shown(1, quote);
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto ch = static_cast<unsigned char>(text[i]);
    // The test is by byte, so a UTF-8 character of several bytes shows as several question marks.
    shown += ch >= 32 && ch < 127 ? static_cast<char>(ch) : '?';
  }
  if (text.size() > kShown) shown += "...";
  return shown + quote;
}

std::string quotedToken(std::string_view token) { return quotedText(token, '\''); }

// The first matching cause wins, so the order matters. The tests read the whole token, not the
// shortened `shown`, so a comma after the cut still counts.
std::string badTokenWords(const BadToken& token) {
  const std::string shown = quotedToken(token.text);
  const std::string_view text = token.text;
  const auto commas = std::count(text.begin(), text.end(), ',');
  if (commas > 1 || text.find(';') != std::string_view::npos) {
    return shown + ", not a number (numbers are separated by blanks or line ends, not commas)";
  }
  if (commas == 1) return shown + ", not a number (decimals take a point)";
  // An integer was wanted but the text reads as a real, such as 2.5.
  if (token.integer && convertRealToken(text)) return shown + ", not a whole number";
  // The letters e and E are passed over because they may belong to an exponent.
  const bool letters = std::any_of(text.begin(), text.end(), [](char ch) {
    return std::isalpha(static_cast<unsigned char>(ch)) && ch != 'e' && ch != 'E';
  });
  if (letters && text.find('$') == std::string_view::npos) {
    if (text.find_first_of("Oo") != std::string_view::npos) {
      return shown + ", not a number (the letter O is not a zero)";
    }
    if (text.find_first_of("lI") != std::string_view::npos) {
      return shown + ", not a number (the letter l is not a one)";
    }
    return shown + ", not a number (letters are not digits)";
  }
  // A real such as 1e99 has no telling letter and ends here, which is why the words name the range
  // too.
  return shown + (token.integer ? ", not a whole number from -2147483648 to 2147483647"
                                : ", not a number, or beyond 1.7e38 (write numbers as 0.098 "
                                  "or 1.5E-3)");
}

std::string badTokenPlace(const BadToken& token, int line) {
  if (token.keyboard) return "";
  return token.file + (line > 0 ? " line " + std::to_string(line) : "") + ": ";
}

}  // namespace numtext
