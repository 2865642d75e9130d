/*
 * Turns a program's command line into its operands, options and ignored arguments, and writes the
 * help and version texts from the same tables. readByTable does all the reading: it goes once
 * through the arguments, keeps only the first mistake and carries on after it. The readCommandLine
 * that takes a ProgramIdentity reports that mistake, fills in defaults and checks the files, while
 * the one that takes a list of names drops mistakes and collects what it does not know as ignored.
 * readByTable passes over --help and --version, so answerStandardOptions has to run first. The
 * lookups at the end work on the finished CommandLine.
 */
#include "numtext/options.h"

#include <algorithm>
#include <string>

#include "numtext/plainwords.h"
#include "numtext/runstop.h"
#include "platform/console.h"
#include "platform/faultcode.h"
#include "platform/osfile.h"
#include "platform/samefile.h"
#include "platform/wholefile.h"

namespace numtext {

using platform::Fault;

namespace {

void addLine(std::string& text, std::string_view line) {
  text += line;
  text += "\r\n";
}

// Each line of `lines` (ended by '\n', the last one perhaps not), after `indent`.
void addLines(std::string& text, std::string_view lines, std::string_view indent) {
  // A '\n' at the very end adds no empty line, because the rest is then empty and the loop stops.
  // An empty line in the middle is kept and holds just the indent.
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    addLine(text, std::string(indent) + std::string(lines.substr(0, end)));
    lines = end == std::string_view::npos ? std::string_view{} : lines.substr(end + 1);
  }
}

// "  --csv FILE           CSV: one line per point", the help in one column for all.
void addOptionLines(std::string& text, const OptionTable& table) {
  // Width of the longest "name value" head. With "--csv FILE" (10) and "--run RULE:FACTOR" (17) it
  // is 17, so the first gets 17 + 2 - 10 = 9 spaces and its help starts after 2 + 10 + 9 = 21
  // characters. Further help lines are indented by width + 4 = 21, the same column. Since no head
  // is longer than width, the unsigned subtraction cannot wrap.
  std::size_t width = 0;
  auto shown = [](const OptionSpec& option) {
    return std::string(option.name) + (option.value.empty() ? "" : " ") + std::string(option.value);
  };
  for (const OptionSpec& option : table.options) width = std::max(width, shown(option).size());
  if (width > 0) addLine(text, "Options:");
  for (const OptionSpec& option : table.options) {
    const std::string head = shown(option);
    const std::string_view help = option.help;
    const std::size_t end = help.find('\n');
    addLine(text, "  " + head + std::string(width + 2 - head.size(), ' ') +
                      std::string(help.substr(0, end)));
    if (end != std::string_view::npos) {
      addLines(text, help.substr(end + 1), std::string(width + 4, ' '));
    }
  }
}

// Declared ahead because addTableUsage uses usageItems before the definitions below.
std::string usageItem(const OptionSpec& option);
std::vector<std::string> usageItems(const OptionTable& table);

// The usage line made from the table, over lines of at most 88 characters.
void addTableUsage(std::string& text, const ProgramIdentity& program) {
  constexpr std::size_t kWidth = 88;
  std::string line = "   or: " + std::string(program.name);
  // One more than the bare prefix, so a line longer than this already holds an item. For a name of
  // 4 letters the prefix has 11 characters and indent is 12. A continuation line starts with 11
  // spaces, and the space put before each item lines it up with the first one.
  const std::size_t indent = line.size() + 1;
  for (const std::string& item : usageItems(*program.table)) {
    // The second condition keeps an item too wide for any line from leaving an empty line before
    // it: it goes on the current line and runs over the width. A line of exactly 88 characters is
    // still allowed.
    if (line.size() + 1 + item.size() > kWidth && line.size() > indent) {
      addLine(text, line);
      line = std::string(indent - 1, ' ');
    }
    line += " " + item;
  }
  addLine(text, line);
}

// The answer to `option`, every line ended by CR LF.
std::string answerText(std::string_view option, const ProgramIdentity& program) {
  std::string text;
  addLine(text, std::string(program.name) + " " + std::string(program.version));
  if (option == "--version") return text;
  addLine(text, "Usage: " + usageLine(program, 0));
  // The table supplies the usage only when the program wrote no forms of its own; otherwise the
  // loop below shows those.
  if (program.usages.empty() && program.table != nullptr) addTableUsage(text, program);
  for (std::size_t form = 1; form <= program.usages.size(); ++form) {
    // A long form goes on over lines of its own, as the program wrote it.
    std::string_view lines = program.usages[form - 1];
    addLine(text, "   or: " + std::string(program.name) + " " +
                      std::string(lines.substr(0, lines.find('\n'))));
    while (lines.find('\n') != std::string_view::npos) {
      lines.remove_prefix(lines.find('\n') + 1);
      addLine(text, lines.substr(0, lines.find('\n')));
    }
  }
  addLines(text, program.help(), "");
  if (program.table != nullptr) addOptionLines(text, *program.table);
  return text;
}

bool isFile(ValueKind kind) {
  return kind == ValueKind::inputFile || kind == ValueKind::outputFile;
}

// "[--csv FILE]", "[--run RULE:FACTOR]...", "DATA_FILE", "[DAN_FILE]".
std::string usageItem(const OptionSpec& option) {
  std::string item = "[" + std::string(option.name);
  if (!option.value.empty()) item += " " + std::string(option.value);
  return item + (option.repeatable ? "]..." : "]");
}

std::vector<std::string> usageItems(const OptionTable& table) {
  std::vector<std::string> items;
  for (const OptionSpec& option : table.options) items.push_back(usageItem(option));
  for (const OperandSpec& operand : table.operands) {
    // An operand with `what` text is required. readCommandLine uses the same test to refuse a line
    // without it, so the brackets shown here agree with what is enforced.
    const bool required = !operand.what.empty();
    items.push_back(required ? std::string(operand.name) : "[" + std::string(operand.name) + "]");
  }
  return items;
}

std::string usageOfTable(const OptionTable& table) {
  std::string usage;
  for (const std::string& item : usageItems(table)) usage += (usage.empty() ? "" : " ") + item;
  return usage;
}

}  // namespace

// Form 0 is the line of the standard options, and form n from 1 up is usages[n - 1], so `form`
// must not exceed the number of usages. The one exception is form 1 of a program with a table and
// no usages, whose line is made from the table.
std::string usageLine(const ProgramIdentity& program, std::size_t form) {
  if (form == 1 && program.usages.empty() && program.table != nullptr) {
    return std::string(program.name) + " " + usageOfTable(*program.table);
  }
  const std::string_view shape = form == 0 ? "[--help | --version]" : program.usages[form - 1];
  return std::string(program.name) + " " + std::string(shape);
}

// Looks for the first --help or --version before any "--" and answers it without reading the rest,
// so a mistake elsewhere on the line does not hide the help.
void answerStandardOptions(int argc, char** argv, const ProgramIdentity& program) {
  setProgramName(program.name);
  for (int a = 1; a < argc; ++a) {
    const std::string_view option = argv[a];
    if (option == "--") break;
    if (option != "--help" && option != "--version") continue;
    const int err = platform::standardOutputWrite(answerText(option, program));
    if (err == 0) platform::exitProcess(Fault::none);
    // Standard output has just failed, so the message goes out through errorWrite, and the cause
    // also becomes the exit code.
    const Fault fault = platform::faultForErrno(err);
    platform::errorWrite(std::string(program.name) + ": cannot write the answer to " +
                         std::string(option) + ": " + faultCauseText(fault) + "\n");
    platform::exitProcess(fault);
  }
  // A program without other forms takes no arguments at all.
  if (program.usages.empty() && program.table == nullptr) {
    // With no valued options and no operands in the table, whatever readByTable does not skip
    // itself lands in `ignored`, which is what the warning lists.
    warnIgnored(readCommandLine(argc, argv, {}, 0),
                "it takes no arguments and works on the files of the current folder (" +
                    std::string(program.name) + " --help)");
  }
}

namespace {

// The first mistake of a line, kept while the reading goes on.
struct Mistake {
  Fault code = Fault::none;
  std::string words;
};

// Later mistakes are dropped, so the report names the leftmost problem and not one that may only
// follow from it.
void note(Mistake& first, Fault code, std::string words) {
  if (first.code == Fault::none) first = Mistake{code, std::move(words)};
}

// The result points into the table's own options and is null for an unknown name.
const OptionSpec* optionNamed(const OptionTable& table, std::string_view name) {
  for (const OptionSpec& option : table.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

std::string missingValueWords(const OptionSpec& option) {
  if (!option.needs.empty())
    return std::string(option.name) + " needs " + std::string(option.needs);
  return std::string(option.name) +
         (isFile(option.kind) ? " needs the name of a file" : " needs a value");
}

// The line by the table; the first mistake in `first` (none for a line without one).
CommandLine readByTable(int argc, char** argv, const OptionTable& table, std::string_view program,
                        Mistake& first) {
  CommandLine line;
  bool optionsEnded = false;
  for (int a = 1; a < argc; ++a) {
    const std::string argument = argv[a];
    // A lone "-" and an empty argument count as operands, and so does everything after "--". A
    // negative number such as -5 counts as an option unless "--" comes before it.
    const bool isOption = !optionsEnded && argument.starts_with("-") && argument != "-";
    if (!isOption) {
      // Operands are matched to the table by position. An empty file name is noted as a mistake
      // but still stored, so that the operands after it keep their places.
      if (line.operands.size() < table.operands.size()) {
        const OperandSpec& operand = table.operands[line.operands.size()];
        if (isFile(operand.kind) && argument.empty()) {
          note(first, Fault::fileNotFound,
               "the name of " + std::string(operand.name) + " is empty");
        }
        line.operands.push_back(argument);
      } else if (table.extras == Extras::ignored) {
        line.ignored.push_back(argument);
      } else if (!table.operands.empty()) {
        note(first, Fault::badNumber,
             "one " + std::string(table.operands.back().name) + " only: " +
                 quotedText(line.operands.back()) + " and " + quotedText(argument) + " are named");
      } else {
        note(first, Fault::badNumber,
             quotedText(argument) + " is no option (" + std::string(program) +
                 " --help lists them)");
      }
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help" || argument == "--version") continue;  // answered at the start
    const std::size_t equals = argument.find('=');
    // Only the first '=' divides, so "--run=a=b" gives the name "--run" and the value "a=b".
    // Without '=' the position is npos and the whole argument is the name.
    const std::string name = argument.substr(0, equals);
    const OptionSpec* option = optionNamed(table, name);
    if (option == nullptr) {
      if (table.extras == Extras::ignored) {
        line.ignored.push_back(argument);
      } else {
        note(first, Fault::badNumber,
             "unknown option " + quotedText(argument) + " (" + std::string(program) +
                 " --help lists them)");
      }
      continue;
    }
    std::optional<std::string> value;
    if (option->kind != ValueKind::none) {
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
      } else if (a + 1 < argc) {
        // The next argument is taken as the value whatever it looks like, even when it starts with
        // '-'. The increment keeps the loop from reading it again.
        value = argv[++a];
      }
      // An empty value counts as missing only for a file. For other kinds "--name=" gives an empty
      // text as the value.
      if (!value || (isFile(option->kind) && value->empty())) {
        note(first, isFile(option->kind) ? Fault::fileNotFound : Fault::badNumber,
             missingValueWords(*option));
      }
    } else if (equals != std::string::npos) {
      note(first, Fault::badNumber, name + " takes no value");
    }
    // Tested before the option is stored, so its first occurrence does not count as a repeat.
    if (!option->repeatable && optionGiven(line, name)) {
      note(first, Fault::badNumber, name + " is given twice");
    }
    // Stored even after a mistake, with no value when that is missing. A caller that drops
    // mistakes can then find the option through optionGiven while optionValue gives nothing.
    line.options.emplace_back(name, std::move(value));
  }
  return line;
}

// The files of the line, by the table's kinds, in the order of the table.
std::vector<platform::NamedFile> namedFiles(const CommandLine& line, const OptionTable& table) {
  std::vector<platform::NamedFile> files;
  for (std::size_t k = 0; k < line.operands.size(); ++k) {
    const OperandSpec& operand = table.operands[k];
    if (!isFile(operand.kind) || line.operands[k].empty()) continue;
    files.push_back(
        {std::string(operand.name), line.operands[k], operand.kind == ValueKind::outputFile});
  }
  for (const auto& [name, value] : line.options) {
    // The pointer is not null here, since readByTable stores only options it found in this same
    // table.
    const OptionSpec& option = *optionNamed(table, name);
    if (!isFile(option.kind) || !value) continue;
    files.push_back({name, *value, option.kind == ValueKind::outputFile});
  }
  return files;
}

}  // namespace

// Needs a program with a table. Mistakes of the line are reported before missing operands, and the
// files are looked at last, once the defaults are in.
CommandLine readCommandLine(int argc, char** argv, const ProgramIdentity& program,
                            SourcePlace where) {
  const OptionTable& table = *program.table;
  Mistake first;
  CommandLine line = readByTable(argc, argv, table, program.name, first);
  if (first.code != Fault::none) refuse(first.code, first.words, where);
  for (std::size_t k = line.operands.size(); k < table.operands.size(); ++k) {
    const OperandSpec& operand = table.operands[k];
    if (!operand.what.empty()) {
      refuse(Fault::fileNotFound,
             "no " + std::string(operand.what) + " named (" + usageLine(program, 1) + ")", where);
    }
    // From here `operands` has an entry for each operand of the table, so both can be walked by
    // the same index. An empty default stands for an operand not given, and namedFiles leaves it
    // out.
    line.operands.emplace_back(operand.byDefault);
  }
  // No output over an input or over another output, and every output can be made.
  const std::vector<platform::NamedFile> files = namedFiles(line, table);
  if (const auto same = platform::firstSameFile(files)) {
    const platform::NamedFile& later = files[same->first];
    const platform::NamedFile& earlier = files[same->second];
    refuse(Fault::badNumber,
           later.role + " " + quotedText(later.name) + " is the same file as " + earlier.role +
               " " + quotedText(earlier.name),
           where);
  }
  // The trial comes after the same-file test, so a clash of names is reported before any output is
  // begun.
  for (const platform::NamedFile& file : files) {
    if (!file.written) continue;
    platform::WholeFile probe;
    const Fault fault = probe.begin(file.name);
    if (fault != Fault::none) {
      refuse(fault, file.role + ": cannot write " + file.name + ": " + faultCauseText(fault),
             where);
    }
    probe.abandon();
  }
  return line;
}

CommandLine readCommandLine(int argc, char** argv, std::span<const std::string_view> valued,
                            std::size_t operandCount) {
  std::vector<OptionSpec> options;
  // Each name is marked repeatable and takes a value, from "=value" or from the next argument. An
  // option not listed in `valued` goes to `ignored`, and an argument after it is read on its own.
  for (std::string_view name : valued) options.push_back({name, ValueKind::text, "", true, ""});
  const std::vector<OperandSpec> operands(operandCount, OperandSpec{"", ValueKind::text, ""});
  Mistake ignoredMistakes;  // a missing value is the program's to find
  return readByTable(argc, argv, {options, operands, Extras::ignored}, "", ignoredMistakes);
}

// The first occurrence decides. No value comes back both for an option that is absent and for one
// given without a value; optionGiven tells the two apart.
std::optional<std::string> optionValue(const CommandLine& line, std::string_view name) {
  for (const auto& [option, value] : line.options) {
    if (option == name) return value;
  }
  return std::nullopt;
}

std::vector<std::string> optionValues(const CommandLine& line, std::string_view name) {
  std::vector<std::string> values;
  for (const auto& [option, value] : line.options) {
    if (option == name && value) values.push_back(*value);
  }
  return values;
}

bool optionGiven(const CommandLine& line, std::string_view name) {
  return std::any_of(line.options.begin(), line.options.end(),
                     [&](const auto& option) { return option.first == name; });
}

// Gives one item more than there are commas: "a,,b" gives "a", "" and "b", and an empty list gives
// a single empty item. The items are views into `list`, so its text must outlive them.
std::vector<std::string_view> listItems(std::string_view list) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    items.push_back(list.substr(start, comma - start));
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

void refuseOverInput(std::string_view output, std::span<const std::string_view> inputs,
                     SourcePlace where) {
  const std::string name(output);
  // The inputs are compared only when readFileAt gives no name, and the first one that is the same
  // file ends the search.
  std::string input = platform::readFileAt(name);
  for (std::string_view other : inputs) {
    if (input.empty() && platform::sameFile(name, std::string(other))) input = other;
  }
  if (!input.empty()) refuse(Fault::badNumber, overInputWords(output, input), where);
}

void warnIgnored(const CommandLine& line, std::string_view hint) {
  if (line.ignored.empty()) return;
  std::string words;
  for (const std::string& argument : line.ignored) {
    // Two arguments a and b give "'a', 'b' are ignored", followed by "; " and the hint when there
    // is one.
    words += (words.empty() ? "'" : ", '") + argument + "'";
  }
  words += line.ignored.size() == 1 ? " is ignored" : " are ignored";
  if (!hint.empty()) words += "; " + std::string(hint);
  warn(words);
}

}  // namespace numtext
