// Every stop of the programs in plain words: for each way a newcomer's files, answers or
// arguments make a run stop, the whole standard output (the dialogue and the message line
// with its place), the exit code, and the explanation on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/program_run.h"

namespace {

using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

// Gives the whole content of a file as one string, byte for byte. A file that cannot be opened
// raises no error here: the stream has no characters to give, so the result is an empty string,
// the same as for an empty file. A wrong EXAMPLES_DIR would therefore show only later, as plot
// files without points in the curveplot cases.
std::string readFile(const std::filesystem::path& path) {
  // Binary mode rules out any translation of line ends, so a CR LF pair in an example reaches the
  // run's folder as the same two bytes.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // Inserting the stream buffer copies everything up to the end of the file, blanks and line ends
  // included, where reading with >> into a string would stop at the first blank. When there is
  // nothing to copy, this sets the fail bit of text, which does no harm because str() still
  // returns the empty string.
  text << in.rdbuf();
  return text.str();
}

// These four strings must be defined above kStops. Objects at namespace scope in one source file
// are initialised from top to bottom, and the rows of kStops copy these strings while the table is
// being built; placed below it, they would be used before they are constructed. They are read once
// and shared by the curveplot rows. EXAMPLES_DIR has to be a string literal, since it is joined to
// the rest of the path at compile time.
const std::string kPlotD = readFile(EXAMPLES_DIR "/plot/D.txt");
// The curveplot rows give good examples for the files that are not under test, so that the run
// gets as far as the one that is. NoD2File, for instance, supplies D.txt, V1.txt and V2.txt and
// leaves out only this one, and the stop has to name D2.txt.
const std::string kPlotD2 = readFile(EXAMPLES_DIR "/plot/D2.txt");
const std::string kPlotV1 = readFile(EXAMPLES_DIR "/plot/V1.txt");
// The times in V2.txt are the ones that label the grid, as the expected words of NoV2File and
// ShortPlotFiles say. That is why ShortPlotFiles replaces this content with an empty file and then
// expects an extra remark about labels of 0.00, on top of the count of missing points.
const std::string kPlotV2 = readFile(EXAMPLES_DIR "/plot/V2.txt");

// Turns the program name of a case into the path to run. The build supplies one macro per program
// with the built file, and testsupport::programUnderTest gets both the name and that path and has
// the last word on what is run. Both tests below go through here, so a new program needs an entry
// in this map before a case can name it.
std::filesystem::path programNamed(const std::string& name) {
  // Static, so the map is built at the first call and reused for all later cases. The keys are the
  // same spellings that the programs put in front of their messages, because the test uses
  // StopCase::program for both purposes.
  static const std::map<std::string, std::string> built = {
      {"vibheun2", VIBHEUN2},    {"vibheun05", VIBHEUN05}, {"vibeuler1", VIBEULER1},
      {"lsqfitv1", LSQFITV1},    {"lsqfitv2", LSQFITV2},   {"curveplot", CURVEPLOT},
      {"vibextract", VIBEXTRACT}};
  // at() throws std::out_of_range for a name that is not in the map, so a misspelt program in a
  // case fails its test there and then instead of starting an empty path. The [] operator would
  // not compile on a const map.
  return testsupport::programUnderTest(name, built.at(name));
}

// A run and what it must give: its whole standard output, its exit code and its standard
// error, where {folder} stands for the folder of the run. A file's content "/" makes a
// folder of that name, "@path" a symbolic link to path.
struct StopCase {
  // First half of the test's name. Several rows share it, one for each program that is put through
  // the same mistake, so only the pair of name and program has to be unique. It may hold only
  // letters, digits and underscores, because GoogleTest refuses other characters in the name of a
  // parameterised test.
  std::string name;
  // Serves twice: as the key that programNamed looks up, and as the prefix, followed by a colon
  // and a blank, that each line on standard error must begin with.
  std::string program;
  // Name and content of what is put in the folder before the run, in this order. The rows use
  // "@/dev/full" for a result file: on Linux that device can be opened but refuses each write as
  // if the disk were full, so the stop comes at a write and not at the creation of the file. An
  // empty content still makes a file: EmptyDanFile expects the words "holds no number", NoDanFile
  // the words "not found".
  std::vector<std::pair<std::string, std::string>> files;
  // One element for each argument, without any shell in between, so no quoting is needed. An
  // option and its value may be two elements, as in "--png", "plot.png", or one, as in
  // "--scale=9"; there are rows for both forms.
  std::vector<std::string> arguments;
  // Settings of the form NAME=value for the run. NoDisplay and PictureNameWithoutPng empty DISPLAY
  // and WAYLAND_DISPLAY this way, so that curveplot finds no display even when the tests are
  // started from a desktop session. The other rows leave the list empty.
  std::vector<std::string> environment;
  // What the program reads as its standard input, one answer on each line. An empty string means
  // that the input ends at the first question, which is what InputEndsAtTheCount tests; "3\n"
  // answers the count and then ends at the degree.
  std::string input;
  // The expected text with its CR LF line ends, prompts included, since what was asked before a
  // stop must still be there. The figures in the vibextract rows follow from their small tables:
  // the largest velocity, 0.017, is drawn at 180 pixels, so the scale is 180 / 0.017 =
  // 10588.235294, and the largest height, 0.200, gives 180 / 0.2 = 900.
  std::string output;
  // For a "Runtime error" line this is the number in that line, so 002 goes with 2 and 207 with
  // 207. A graphics error ends with 1, and standard input that ends too soon with 255 and no
  // message line on standard output. A row with 0 describes a run that goes through to its end,
  // though it may still have a remark on standard error.
  int exitCode;
  // Up to two lines, each with its line feed. The rows about n show how 16 bits change the words:
  // 40000 becomes 40000 - 65536 = -25536, so no step is made; 70000 becomes 70000 - 65536 = 4464,
  // so 4464 steps are made; 65536 becomes 0, and the run stops at the division by n. Only
  // FileAfterTheEndOfOptions expects nothing at all here.
  std::string errors;
};

// GoogleTest finds this function by the type of its argument and uses it when it prints a
// parameter, in failures and in test listings. It has to stay in the same namespace as StopCase to
// be found; without it the struct would be shown as a dump of its bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name << "_" << c.program; }

// Rows for vibheun2, vibheun05 and vibeuler1 come in threes; they differ in the program name, the
// result file (rez22.txt, rez205.txt, rez1.txt) and some places, such as 009A, 009C and 009E. The
// inputs are chosen to get past the earlier stops: 1 1 -0.05 0.196 makes k1 = -20 g and k2 about
// 10.2 g, a negative sum, so omega has no value, while 1 1 -0.098 0.05 makes them about -10.2 g
// and 40 g, so omega passes and the stop comes at T1.
const StopCase kStops[] = {
    {"NoDanFile",
     "vibheun2",
     {},
     {},
     {},
     "",
     "Runtime error 002 at 0CEC:0116.\r\n",
     2,
     "vibheun2: dan.txt not found in {folder} (it holds m1 m2 d1 d2 y10 y20 V10 V20 n)\n"},
    {"NoDanFile",
     "vibheun05",
     {},
     {},
     {},
     "",
     "Runtime error 002 at 0CEC:0116.\r\n",
     2,
     "vibheun05: dan.txt not found in {folder} (it holds m1 m2 d1 d2 y10 y20 V10 V20 n)\n"},
    {"NoDanFile",
     "vibeuler1",
     {},
     {},
     {},
     "",
     "Runtime error 002 at 0CEC:0116.\r\n",
     2,
     "vibeuler1: dan.txt not found in {folder} (it holds m1 m2 d1 d2 y10 y20 V10 V20 n)\n"},
    {"ResultFileIsAFolder",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}, {"rez22.txt", "/"}},
     {},
     {},
     "",
     "Runtime error 005 at 0CEC:0118.\r\n",
     5,
     "vibheun2: cannot create rez22.txt in {folder}: access denied (5) (a folder of that name, or "
     "no right to write in the folder)\n"},
    {"ResultFileIsAFolder",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}, {"rez205.txt", "/"}},
     {},
     {},
     "",
     "Runtime error 005 at 0CEC:0118.\r\n",
     5,
     "vibheun05: cannot create rez205.txt in {folder}: access denied (5) (a folder of that name, "
     "or no right to write in the folder)\n"},
    {"ResultFileIsAFolder",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}, {"rez1.txt", "/"}},
     {},
     {},
     "",
     "Runtime error 005 at 0CEC:0118.\r\n",
     5,
     "vibeuler1: cannot create rez1.txt in {folder}: access denied (5) (a folder of that name, or "
     "no right to write in the folder)\n"},
    {"CommaInD1",
     "vibheun2",
     {{"dan.txt", "1 1 0,098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 106 at 0CEC:00B1.\r\n",
     106,
     "vibheun2: dan.txt line 1: d1 is '0,098', not a number (decimals take a point)\n"},
    {"CommaInD1",
     "vibheun05",
     {{"dan.txt", "1 1 0,098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 106 at 0CEC:00B1.\r\n",
     106,
     "vibheun05: dan.txt line 1: d1 is '0,098', not a number (decimals take a point)\n"},
    {"CommaInD1",
     "vibeuler1",
     {{"dan.txt", "1 1 0,098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 106 at 0CEC:00B1.\r\n",
     106,
     "vibeuler1: dan.txt line 1: d1 is '0,098', not a number (decimals take a point)\n"},
    {"LettersInD2OnLine2",
     "vibheun2",
     {{"dan.txt", "1 1 0.098\r\n1OO 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 106 at 0CEC:00B1.\r\n",
     106,
     "vibheun2: dan.txt line 2: d2 is '1OO', not a number (the letter O is not a zero)\n"},
    {"LettersInD2OnLine2",
     "vibheun05",
     {{"dan.txt", "1 1 0.098\r\n1OO 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 106 at 0CEC:00B1.\r\n",
     106,
     "vibheun05: dan.txt line 2: d2 is '1OO', not a number (the letter O is not a zero)\n"},
    {"LettersInD2OnLine2",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098\r\n1OO 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 106 at 0CEC:00B1.\r\n",
     106,
     "vibeuler1: dan.txt line 2: d2 is '1OO', not a number (the letter O is not a zero)\n"},
    {"NWrittenAsAReal",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100.5\r\n"}},
     {},
     {},
     "",
     "Runtime error 106 at 0CEC:00B1.\r\n",
     106,
     "vibheun2: dan.txt line 1: n is '100.5', not a whole number; n is the number of steps, 1 to "
     "32767\n"},
    {"NWrittenAsAReal",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100.5\r\n"}},
     {},
     {},
     "",
     "Runtime error 106 at 0CEC:00B1.\r\n",
     106,
     "vibheun05: dan.txt line 1: n is '100.5', not a whole number; n is the number of steps, 1 to "
     "32767\n"},
    {"NWrittenAsAReal",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100.5\r\n"}},
     {},
     {},
     "",
     "Runtime error 106 at 0CEC:00B1.\r\n",
     106,
     "vibeuler1: dan.txt line 1: n is '100.5', not a whole number; n is the number of steps, 1 to "
     "32767\n"},
    {"EmptyDanFile",
     "vibheun2",
     {{"dan.txt", ""}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C0.\r\n",
     200,
     "vibheun2: d1 is 0 (dan.txt holds no number; it holds m1 m2 d1 d2 y10 y20 V10 V20 n): the "
     "stiffness of spring 1, k1 = m1 g / d1, divides by it (d1 is the deflection of spring 1 under "
     "mass 1, in m, above 0)\n"},
    {"EmptyDanFile",
     "vibheun05",
     {{"dan.txt", ""}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C0.\r\n",
     200,
     "vibheun05: d1 is 0 (dan.txt holds no number; it holds m1 m2 d1 d2 y10 y20 V10 V20 n): the "
     "stiffness of spring 1, k1 = m1 g / d1, divides by it (d1 is the deflection of spring 1 under "
     "mass 1, in m, above 0)\n"},
    {"EmptyDanFile",
     "vibeuler1",
     {{"dan.txt", ""}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C0.\r\n",
     200,
     "vibeuler1: d1 is 0 (dan.txt holds no number; it holds m1 m2 d1 d2 y10 y20 V10 V20 n): the "
     "stiffness of spring 1, k1 = m1 g / d1, divides by it (d1 is the deflection of spring 1 under "
     "mass 1, in m, above 0)\n"},
    {"D1Zero",
     "vibheun2",
     {{"dan.txt", "1 1 0 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C0.\r\n",
     200,
     "vibheun2: d1 is 0 in dan.txt: the stiffness of spring 1, k1 = m1 g / d1, divides by it (d1 "
     "is the deflection of spring 1 under mass 1, in m, above 0)\n"},
    {"D1Zero",
     "vibheun05",
     {{"dan.txt", "1 1 0 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C0.\r\n",
     200,
     "vibheun05: d1 is 0 in dan.txt: the stiffness of spring 1, k1 = m1 g / d1, divides by it (d1 "
     "is the deflection of spring 1 under mass 1, in m, above 0)\n"},
    {"D1Zero",
     "vibeuler1",
     {{"dan.txt", "1 1 0 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C0.\r\n",
     200,
     "vibeuler1: d1 is 0 in dan.txt: the stiffness of spring 1, k1 = m1 g / d1, divides by it (d1 "
     "is the deflection of spring 1 under mass 1, in m, above 0)\n"},
    {"D2Zero",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C1.\r\n",
     200,
     "vibheun2: d2 is 0 in dan.txt: the stiffness of spring 2, k2 = (m1 + m2) g / d2, divides by "
     "it (d2 is the deflection of spring 2 under both masses, in m, above 0)\n"},
    {"D2Zero",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C1.\r\n",
     200,
     "vibheun05: d2 is 0 in dan.txt: the stiffness of spring 2, k2 = (m1 + m2) g / d2, divides by "
     "it (d2 is the deflection of spring 2 under both masses, in m, above 0)\n"},
    {"D2Zero",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C1.\r\n",
     200,
     "vibeuler1: d2 is 0 in dan.txt: the stiffness of spring 2, k2 = (m1 + m2) g / d2, divides by "
     "it (d2 is the deflection of spring 2 under both masses, in m, above 0)\n"},
    {"MassesSumToZero",
     "vibheun2",
     {{"dan.txt", "1 -1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C2.\r\n",
     200,
     "vibheun2: m1 + m2 is 0 in dan.txt: the frequency omega = sqrt((k1 + k2) / (m1 + m2)) divides "
     "by it (masses are above 0, in kg)\n"},
    {"MassesSumToZero",
     "vibheun05",
     {{"dan.txt", "1 -1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C2.\r\n",
     200,
     "vibheun05: m1 + m2 is 0 in dan.txt: the frequency omega = sqrt((k1 + k2) / (m1 + m2)) "
     "divides by it (masses are above 0, in kg)\n"},
    {"MassesSumToZero",
     "vibeuler1",
     {{"dan.txt", "1 -1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C2.\r\n",
     200,
     "vibeuler1: m1 + m2 is 0 in dan.txt: the frequency omega = sqrt((k1 + k2) / (m1 + m2)) "
     "divides by it (masses are above 0, in kg)\n"},
    {"NegativeOmegaSquare",
     "vibheun2",
     {{"dan.txt", "1 1 -0.05 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 207 at 0CEC:00C2.\r\n",
     207,
     "vibheun2: (k1 + k2) / (m1 + m2) is negative, so omega = sqrt((k1 + k2) / (m1 + m2)) has no "
     "value: a negative mass or deflection in dan.txt (m1 m2 d1 d2 are above 0)\n"},
    {"NegativeOmegaSquare",
     "vibheun05",
     {{"dan.txt", "1 1 -0.05 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 207 at 0CEC:00C2.\r\n",
     207,
     "vibheun05: (k1 + k2) / (m1 + m2) is negative, so omega = sqrt((k1 + k2) / (m1 + m2)) has no "
     "value: a negative mass or deflection in dan.txt (m1 m2 d1 d2 are above 0)\n"},
    {"NegativeOmegaSquare",
     "vibeuler1",
     {{"dan.txt", "1 1 -0.05 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 207 at 0CEC:00C2.\r\n",
     207,
     "vibeuler1: (k1 + k2) / (m1 + m2) is negative, so omega = sqrt((k1 + k2) / (m1 + m2)) has no "
     "value: a negative mass or deflection in dan.txt (m1 m2 d1 d2 are above 0)\n"},
    {"DeflectionsSumToZero",
     "vibheun2",
     {{"dan.txt", "2 -1 0.1 -0.1 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:009A.\r\n",
     200,
     "vibheun2: the damping coefficient c divides by (d1 + d2) omega, which is 0: d1 + d2 is 0, or "
     "omega is 0 (k1 + k2 = 0), with dan.txt's m1 m2 d1 d2 (all are above 0)\n"},
    {"DeflectionsSumToZero",
     "vibheun05",
     {{"dan.txt", "2 -1 0.1 -0.1 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:009C.\r\n",
     200,
     "vibheun05: the damping coefficient c divides by (d1 + d2) omega, which is 0: d1 + d2 is 0, "
     "or omega is 0 (k1 + k2 = 0), with dan.txt's m1 m2 d1 d2 (all are above 0)\n"},
    {"DeflectionsSumToZero",
     "vibeuler1",
     {{"dan.txt", "2 -1 0.1 -0.1 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:009E.\r\n",
     200,
     "vibeuler1: the damping coefficient c divides by (d1 + d2) omega, which is 0: d1 + d2 is 0, "
     "or omega is 0 (k1 + k2 = 0), with dan.txt's m1 m2 d1 d2 (all are above 0)\n"},
    {"OmegaZero",
     "vibheun2",
     {{"dan.txt", "1 1 1 -2 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:009A.\r\n",
     200,
     "vibheun2: the damping coefficient c divides by (d1 + d2) omega, which is 0: d1 + d2 is 0, or "
     "omega is 0 (k1 + k2 = 0), with dan.txt's m1 m2 d1 d2 (all are above 0)\n"},
    {"OmegaZero",
     "vibheun05",
     {{"dan.txt", "1 1 1 -2 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:009C.\r\n",
     200,
     "vibheun05: the damping coefficient c divides by (d1 + d2) omega, which is 0: d1 + d2 is 0, "
     "or omega is 0 (k1 + k2 = 0), with dan.txt's m1 m2 d1 d2 (all are above 0)\n"},
    {"OmegaZero",
     "vibeuler1",
     {{"dan.txt", "1 1 1 -2 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:009E.\r\n",
     200,
     "vibeuler1: the damping coefficient c divides by (d1 + d2) omega, which is 0: d1 + d2 is 0, "
     "or omega is 0 (k1 + k2 = 0), with dan.txt's m1 m2 d1 d2 (all are above 0)\n"},
    {"M1Zero",
     "vibheun2",
     {{"dan.txt", "0 1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C4.\r\n",
     200,
     "vibheun2: m1 is 0 in dan.txt, so k1 = m1 g / d1 is 0 and the period T1 = 6.28 sqrt(m1 / k1) "
     "divides by it; the acceleration of mass 1 divides by m1 too (masses are above 0, in kg)\n"},
    {"M1Zero",
     "vibheun05",
     {{"dan.txt", "0 1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C4.\r\n",
     200,
     "vibheun05: m1 is 0 in dan.txt, so k1 = m1 g / d1 is 0 and the period T1 = 6.28 sqrt(m1 / k1) "
     "divides by it; the acceleration of mass 1 divides by m1 too (masses are above 0, in kg)\n"},
    {"M1Zero",
     "vibeuler1",
     {{"dan.txt", "0 1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00C4.\r\n",
     200,
     "vibeuler1: m1 is 0 in dan.txt, so k1 = m1 g / d1 is 0 and the period T1 = 6.28 sqrt(m1 / k1) "
     "divides by it; the acceleration of mass 1 divides by m1 too (masses are above 0, in kg)\n"},
    {"NegativeD1",
     "vibheun2",
     {{"dan.txt", "1 1 -0.098 0.05 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 207 at 0CEC:00C4.\r\n",
     207,
     "vibheun2: m1 / k1 = d1 / g is negative, so the period T1 = 6.28 sqrt(m1 / k1) has no value: "
     "d1 in dan.txt is negative (deflections are above 0, in m)\n"},
    {"NegativeD1",
     "vibheun05",
     {{"dan.txt", "1 1 -0.098 0.05 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 207 at 0CEC:00C4.\r\n",
     207,
     "vibheun05: m1 / k1 = d1 / g is negative, so the period T1 = 6.28 sqrt(m1 / k1) has no value: "
     "d1 in dan.txt is negative (deflections are above 0, in m)\n"},
    {"NegativeD1",
     "vibeuler1",
     {{"dan.txt", "1 1 -0.098 0.05 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 207 at 0CEC:00C4.\r\n",
     207,
     "vibeuler1: m1 / k1 = d1 / g is negative, so the period T1 = 6.28 sqrt(m1 / k1) has no value: "
     "d1 in dan.txt is negative (deflections are above 0, in m)\n"},
    {"NegativeM2",
     "vibheun2",
     {{"dan.txt", "2 -1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 207 at 0CEC:00C5.\r\n",
     207,
     "vibheun2: m2 / k2 = m2 d2 / ((m1 + m2) g) is negative, so the period T2 = 6.28 sqrt(m2 / k2) "
     "has no value: a negative m2 or d2 in dan.txt (masses and deflections are above 0)\n"},
    {"NegativeM2",
     "vibheun05",
     {{"dan.txt", "2 -1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 207 at 0CEC:00C5.\r\n",
     207,
     "vibheun05: m2 / k2 = m2 d2 / ((m1 + m2) g) is negative, so the period T2 = 6.28 sqrt(m2 / "
     "k2) has no value: a negative m2 or d2 in dan.txt (masses and deflections are above 0)\n"},
    {"NegativeM2",
     "vibeuler1",
     {{"dan.txt", "2 -1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 207 at 0CEC:00C5.\r\n",
     207,
     "vibeuler1: m2 / k2 = m2 d2 / ((m1 + m2) g) is negative, so the period T2 = 6.28 sqrt(m2 / "
     "k2) has no value: a negative m2 or d2 in dan.txt (masses and deflections are above 0)\n"},
    {"OverflowInK1",
     "vibheun2",
     {{"dan.txt", "1e38 1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 205 at 0CEC:00C0.\r\n",
     205,
     "vibheun2: the constants of dan.txt's m1 m2 d1 d2 (k1 = m1 g / d1, k2 = (m1 + m2) g / d2, "
     "omega, c, T1, T2, Tmax) go beyond 1.7e38, the largest real: give masses in kg and "
     "deflections in m\n"},
    {"OverflowInK1",
     "vibheun05",
     {{"dan.txt", "1e38 1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 205 at 0CEC:00C0.\r\n",
     205,
     "vibheun05: the constants of dan.txt's m1 m2 d1 d2 (k1 = m1 g / d1, k2 = (m1 + m2) g / d2, "
     "omega, c, T1, T2, Tmax) go beyond 1.7e38, the largest real: give masses in kg and "
     "deflections in m\n"},
    {"OverflowInK1",
     "vibeuler1",
     {{"dan.txt", "1e38 1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 205 at 0CEC:00C0.\r\n",
     205,
     "vibeuler1: the constants of dan.txt's m1 m2 d1 d2 (k1 = m1 g / d1, k2 = (m1 + m2) g / d2, "
     "omega, c, T1, T2, Tmax) go beyond 1.7e38, the largest real: give masses in kg and "
     "deflections in m\n"},
    {"NZero",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 0\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00CB.\r\n",
     200,
     "vibheun2: n is 0 in dan.txt, so the step h = Tmax / n divides by zero; n is the number of "
     "steps, 1 to 32767\n"},
    {"NZero",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 0\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00CB.\r\n",
     200,
     "vibheun05: n is 0 in dan.txt, so the step h = Tmax / n divides by zero; n is the number of "
     "steps, 1 to 32767\n"},
    {"NZero",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 0\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00CB.\r\n",
     200,
     "vibeuler1: n is 0 in dan.txt, so the step h = Tmax / n divides by zero; n is the number of "
     "steps, 1 to 32767\n"},
    {"EightNumbers",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00CB.\r\n",
     200,
     "vibheun2: n is 0 (dan.txt holds 8 numbers; the ninth, n, is missing), so the step h = Tmax / "
     "n divides by zero; n is the number of steps, 1 to 32767\n"},
    {"EightNumbers",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00CB.\r\n",
     200,
     "vibheun05: n is 0 (dan.txt holds 8 numbers; the ninth, n, is missing), so the step h = Tmax "
     "/ n divides by zero; n is the number of steps, 1 to 32767\n"},
    {"EightNumbers",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00CB.\r\n",
     200,
     "vibeuler1: n is 0 (dan.txt holds 8 numbers; the ninth, n, is missing), so the step h = Tmax "
     "/ n divides by zero; n is the number of steps, 1 to 32767\n"},
    {"M2ZeroAtTheFirstStep",
     "vibheun2",
     {{"dan.txt", "1 0 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:0066.\r\n",
     200,
     "vibheun2: m2 is 0 in dan.txt: the acceleration of mass 2 divides by it, in the first step "
     "(masses are above 0, in kg)\n"},
    {"M2ZeroAtTheFirstStep",
     "vibheun05",
     {{"dan.txt", "1 0 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:0066.\r\n",
     200,
     "vibheun05: m2 is 0 in dan.txt: the acceleration of mass 2 divides by it, in the first step "
     "(masses are above 0, in kg)\n"},
    {"M2ZeroAtTheFirstStep",
     "vibeuler1",
     {{"dan.txt", "1 0 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:0066.\r\n",
     200,
     "vibeuler1: m2 is 0 in dan.txt: the acceleration of mass 2 divides by it, in the first step "
     "(masses are above 0, in kg)\n"},
    {"OverflowInTheSteps",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0.196 1e37 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 205 at 0CEC:005D.\r\n",
     205,
     "vibheun2: the motion goes beyond 1.7e38, the largest real, in step 1 (t = 0.000): the start "
     "values y10 y20 V10 V20 in dan.txt are too large for its masses and springs\n"},
    {"OverflowInTheSteps",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0.196 1e37 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 205 at 0CEC:005D.\r\n",
     205,
     "vibheun05: the motion goes beyond 1.7e38, the largest real, in step 1 (t = 0.000): the start "
     "values y10 y20 V10 V20 in dan.txt are too large for its masses and springs\n"},
    {"OverflowInTheSteps",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0.196 1e37 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 205 at 0CEC:005D.\r\n",
     205,
     "vibeuler1: the motion goes beyond 1.7e38, the largest real, in step 1 (t = 0.000): the start "
     "values y10 y20 V10 V20 in dan.txt are too large for its masses and springs\n"},
    {"DiskFullInTheRows",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}, {"rez22.txt", "@/dev/full"}},
     {},
     {},
     "",
     "Runtime error 101 at 0CEC:00EB.\r\n",
     101,
     "vibheun2: cannot write rez22.txt: disk full (101); what was written before the stop stays in "
     "it\n"},
    {"DiskFullInTheRows",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}, {"rez205.txt", "@/dev/full"}},
     {},
     {},
     "",
     "Runtime error 101 at 0CEC:00EB.\r\n",
     101,
     "vibheun05: cannot write rez205.txt: disk full (101); what was written before the stop stays "
     "in it\n"},
    {"DiskFullInTheRows",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}, {"rez1.txt", "@/dev/full"}},
     {},
     {},
     "",
     "Runtime error 101 at 0CEC:00EB.\r\n",
     101,
     "vibeuler1: cannot write rez1.txt: disk full (101); what was written before the stop stays in "
     "it\n"},
    {"DiskFullAtTheLabels",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 1\r\n"}, {"rez22.txt", "@/dev/full"}},
     {},
     {},
     "",
     "Runtime error 101 at 0CEC:00F7.\r\n",
     101,
     "vibheun2: cannot write rez22.txt: disk full (101); what was written before the stop stays in "
     "it\n"},
    {"DiskFullAtTheLabels",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 1\r\n"}, {"rez205.txt", "@/dev/full"}},
     {},
     {},
     "",
     "Runtime error 101 at 0CEC:00F7.\r\n",
     101,
     "vibheun05: cannot write rez205.txt: disk full (101); what was written before the stop stays "
     "in it\n"},
    {"DiskFullAtTheLabels",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 1\r\n"}, {"rez1.txt", "@/dev/full"}},
     {},
     {},
     "",
     "Runtime error 101 at 0CEC:00F7.\r\n",
     101,
     "vibeuler1: cannot write rez1.txt: disk full (101); what was written before the stop stays in "
     "it\n"},
    {"DiskFullAtTheMaxima",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 -1\r\n"}, {"rez22.txt", "@/dev/full"}},
     {},
     {},
     "",
     "Runtime error 101 at 0CEC:00FA.\r\n",
     101,
     "vibheun2: n is '-1' in dan.txt: no step is made, only row 1 is written (n is the number of "
     "steps, 1 to 32767)\nvibheun2: cannot write rez22.txt: disk full (101); what was written "
     "before the stop stays in it\n"},
    {"DiskFullAtTheMaxima",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 -1\r\n"}, {"rez205.txt", "@/dev/full"}},
     {},
     {},
     "",
     "Runtime error 101 at 0CEC:00FA.\r\n",
     101,
     "vibheun05: n is '-1' in dan.txt: no step is made, only row 1 is written (n is the number of "
     "steps, 1 to 32767)\nvibheun05: cannot write rez205.txt: disk full (101); what was written "
     "before the stop stays in it\n"},
    {"DiskFullAtTheMaxima",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 -1\r\n"}, {"rez1.txt", "@/dev/full"}},
     {},
     {},
     "",
     "Runtime error 101 at 0CEC:00FA.\r\n",
     101,
     "vibeuler1: n is '-1' in dan.txt: no step is made, only row 1 is written (n is the number of "
     "steps, 1 to 32767)\nvibeuler1: cannot write rez1.txt: disk full (101); what was written "
     "before the stop stays in it\n"},
    {"NBeyond16Bits",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 40000\r\n"}},
     {},
     {},
     "",
     "",
     0,
     "vibheun2: n is '40000' in dan.txt, kept in 16 bits as -25536: no step is made, only row 1 is "
     "written (n is the number of steps, 1 to 32767)\n"},
    {"NBeyond16Bits",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 40000\r\n"}},
     {},
     {},
     "",
     "",
     0,
     "vibheun05: n is '40000' in dan.txt, kept in 16 bits as -25536: no step is made, only row 1 "
     "is written (n is the number of steps, 1 to 32767)\n"},
    {"NBeyond16Bits",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 40000\r\n"}},
     {},
     {},
     "",
     "",
     0,
     "vibeuler1: n is '40000' in dan.txt, kept in 16 bits as -25536: no step is made, only row 1 "
     "is written (n is the number of steps, 1 to 32767)\n"},
    {"NKeptIn16Bits",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 70000\r\n"}},
     {},
     {},
     "",
     "",
     0,
     "vibheun2: n is '70000' in dan.txt, kept in 16 bits as 4464: 4464 steps are made (n is the "
     "number of steps, 1 to 32767)\n"},
    {"NKeptIn16Bits",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 70000\r\n"}},
     {},
     {},
     "",
     "",
     0,
     "vibheun05: n is '70000' in dan.txt, kept in 16 bits as 4464: 4464 steps are made (n is the "
     "number of steps, 1 to 32767)\n"},
    {"NKeptIn16Bits",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 70000\r\n"}},
     {},
     {},
     "",
     "",
     0,
     "vibeuler1: n is '70000' in dan.txt, kept in 16 bits as 4464: 4464 steps are made (n is the "
     "number of steps, 1 to 32767)\n"},
    {"NNegative",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 -5\r\n"}},
     {},
     {},
     "",
     "",
     0,
     "vibheun2: n is '-5' in dan.txt: no step is made, only row 1 is written (n is the number of "
     "steps, 1 to 32767)\n"},
    {"NNegative",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 -5\r\n"}},
     {},
     {},
     "",
     "",
     0,
     "vibheun05: n is '-5' in dan.txt: no step is made, only row 1 is written (n is the number of "
     "steps, 1 to 32767)\n"},
    {"NNegative",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 -5\r\n"}},
     {},
     {},
     "",
     "",
     0,
     "vibeuler1: n is '-5' in dan.txt: no step is made, only row 1 is written (n is the number of "
     "steps, 1 to 32767)\n"},
    {"NZeroFromLow16Bits",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 65536\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00CB.\r\n",
     200,
     "vibheun2: n is 0, the low 16 bits of '65536' in dan.txt (n is kept in 16 bits), so the step "
     "h = Tmax / n divides by zero; n is the number of steps, 1 to 32767\n"},
    {"NZeroFromLow16Bits",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 65536\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00CB.\r\n",
     200,
     "vibheun05: n is 0, the low 16 bits of '65536' in dan.txt (n is kept in 16 bits), so the step "
     "h = Tmax / n divides by zero; n is the number of steps, 1 to 32767\n"},
    {"NZeroFromLow16Bits",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 65536\r\n"}},
     {},
     {},
     "",
     "Runtime error 200 at 0CEC:00CB.\r\n",
     200,
     "vibeuler1: n is 0, the low 16 bits of '65536' in dan.txt (n is kept in 16 bits), so the step "
     "h = Tmax / n divides by zero; n is the number of steps, 1 to 32767\n"},
    {"CaseOfTheName",
     "vibheun2",
     {{"Dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 002 at 0CEC:0116.\r\n",
     2,
     "vibheun2: dan.txt not found in {folder} (it holds m1 m2 d1 d2 y10 y20 V10 V20 n); there is "
     "Dan.txt, but the name must be dan.txt\n"},
    {"CaseOfTheName",
     "vibheun05",
     {{"Dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 002 at 0CEC:0116.\r\n",
     2,
     "vibheun05: dan.txt not found in {folder} (it holds m1 m2 d1 d2 y10 y20 V10 V20 n); there is "
     "Dan.txt, but the name must be dan.txt\n"},
    {"CaseOfTheName",
     "vibeuler1",
     {{"Dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}},
     {},
     {},
     "",
     "Runtime error 002 at 0CEC:0116.\r\n",
     2,
     "vibeuler1: dan.txt not found in {folder} (it holds m1 m2 d1 d2 y10 y20 V10 V20 n); there is "
     "Dan.txt, but the name must be dan.txt\n"},
    {"NoDataFile",
     "lsqfitv1",
     {},
     {},
     {},
     "3\n1\n",
     "Runtime error 002 at 8CB4:00CB.\r\n",
     2,
     "lsqfitv1: danV1.txt not found in {folder} (it holds the times t, one a line, then the values "
     "V, one a line)\n"},
    {"NoDataFile",
     "lsqfitv2",
     {},
     {},
     {},
     "3\n1\n",
     "Runtime error 002 at 8CB4:00CB.\r\n",
     2,
     "lsqfitv2: danV2.txt not found in {folder} (it holds the times t, one a line, then the values "
     "V, one a line)\n"},
    {"ReportIsAFolder",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}, {"rezV1.txt", "/"}},
     {},
     {},
     "3\n1\n",
     "Runtime error 005 at 8CB4:00CD.\r\n",
     5,
     "lsqfitv1: cannot create rezV1.txt in {folder}: access denied (5) (a folder of that name, or "
     "no right to write in the folder)\n"},
    {"CountInWords",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}},
     {},
     {},
     "tri\n1\n",
     "Vvedite kolichestvo tochek\r\nRuntime error 106 at 8CB4:0087.\r\n",
     106,
     "lsqfitv1: the number of points must be a whole number: 'tri'\n"},
    {"CountInWordsAskedAgain",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}},
     {},
     {},
     "0\ntri\n",
     "Vvedite kolichestvo tochek\r\nNevernoe kolichestvo tochek\r\nVvedite kolichestvo "
     "tochek\r\nRuntime error 106 at 8CB4:008B.\r\n",
     106,
     "lsqfitv1: the number of points must be a whole number: 'tri'\n"},
    {"DegreeInWords",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}},
     {},
     {},
     "3\ntri\n",
     "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 106 at "
     "8CB4:0094.\r\n",
     106,
     "lsqfitv1: the degree must be a whole number: 'tri'\n"},
    {"DegreeInWordsAskedAgain",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}},
     {},
     {},
     "3\n5\ntri\n",
     "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nTakoi polinom "
     "nevozmozhen\r\nVvedite stepen` polinoma\r\nRuntime error 106 at 8CB4:0098.\r\n",
     106,
     "lsqfitv1: the degree must be a whole number: 'tri'\n"},
    {"CommaInATime",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1,5\r\n2\r\n1\r\n3\r\n5\r\n"}},
     {},
     {},
     "3\n1\n",
     "Vvedite kolichestvo tochek\r\nRuntime error 106 at 8CB4:0075.\r\n",
     106,
     "lsqfitv1: danV1.txt line 2: the time t of point 2 is '1,5', not a number (decimals take a "
     "point)\n"},
    {"CommaInAValue",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3,5\r\n5\r\n"}},
     {},
     {},
     "3\n1\n",
     "Vvedite kolichestvo tochek\r\nRuntime error 106 at 8CB4:0075.\r\n",
     106,
     "lsqfitv1: danV1.txt line 5: the value V of point 2 is '3,5', not a number (decimals take a "
     "point)\n"},
    {"ZeroPivot",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n0\r\n1\r\n2\r\n"}},
     {},
     {},
     "2\n1\n",
     "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 200 at "
     "29BD:0054.\r\n",
     200,
     "lsqfitv1: the pivot of row 2 of the normal equations is 0, and the elimination (without row "
     "exchanges) divides by it: the times in danV1.txt take 1 value, fewer than the 2 coefficients "
     "of degree 1 need; the highest degree they allow is 0\n"},
    {"PowerOverflow",
     "lsqfitv1",
     {{"danV1.txt", "1e20\r\n2\r\n1\r\n1\r\n"}},
     {},
     {},
     "2\n1\n",
     "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 205 at "
     "29BD:000F.\r\n",
     205,
     "lsqfitv1: a sum of the normal equations goes beyond 1.7e38, the largest real: degree 1 takes "
     "the sums of t^p (p up to 2) and of V t^p over the points, and in danV1.txt the times reach "
     "1e+20, the values 1; take a lower degree, or other units\n"},
    {"SumOverflow",
     "lsqfitv1",
     {{"danV1.txt", "1e38\r\n1e38\r\n1\r\n1\r\n"}},
     {},
     {},
     "2\n1\n",
     "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 205 at "
     "29BD:0036.\r\n",
     205,
     "lsqfitv1: a sum of the normal equations goes beyond 1.7e38, the largest real: degree 1 takes "
     "the sums of t^p (p up to 2) and of V t^p over the points, and in danV1.txt the times reach "
     "1e+38, the values 1; take a lower degree, or other units\n"},
    {"ProductOverflow",
     "lsqfitv1",
     {{"danV1.txt", "10\r\n20\r\n1e38\r\n0\r\n"}},
     {},
     {},
     "2\n1\n",
     "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 205 at "
     "29BD:0046.\r\n",
     205,
     "lsqfitv1: a sum of the normal equations goes beyond 1.7e38, the largest real: degree 1 takes "
     "the sums of t^p (p up to 2) and of V t^p over the points, and in danV1.txt the times reach "
     "20, the values 1e+38; take a lower degree, or other units\n"},
    {"DiskFull",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}, {"rezV1.txt", "@/dev/full"}},
     {},
     {},
     "3\n1\n",
     "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 101 at "
     "8CB4:00AA.\r\n",
     101,
     "lsqfitv1: cannot write rezV1.txt: disk full (101); what was written before the stop stays in "
     "it\n"},
    {"DiskFullAtDegree0",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n1\r\n3\r\n5\r\n7\r\n9\r\n11\r\n"},
      {"rezV1.txt", "@/dev/full"}},
     {},
     {},
     "6\n0\n",
     "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 101 at "
     "8CB4:0048.\r\n",
     101,
     "lsqfitv1: cannot write rezV1.txt: disk full (101); what was written before the stop stays in "
     "it\n"},
    {"DiskFullAtDegree2",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n1\r\n3\r\n5\r\n7\r\n9\r\n11\r\n"},
      {"rezV1.txt", "@/dev/full"}},
     {},
     {},
     "6\n2\n",
     "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 101 at "
     "8CB4:0041.\r\n",
     101,
     "lsqfitv1: cannot write rezV1.txt: disk full (101); what was written before the stop stays in "
     "it\n"},
    {"InputEndsAtTheDegree",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}},
     {},
     {},
     "3\n",
     "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\n",
     255,
     "lsqfitv1: standard input ended while the degree was asked; give each answer on a line of its "
     "own, as in printf '3\\n1\\n' | lsqfitv1\n"},
    {"InputEndsAtTheCount",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}},
     {},
     {},
     "",
     "Vvedite kolichestvo tochek\r\n",
     255,
     "lsqfitv1: standard input ended while the number of points was asked; give each answer on a "
     "line of its own, as in printf '3\\n1\\n' | lsqfitv1\n"},
    {"CountBelowHalfTheValues",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}},
     {},
     {},
     "2\n1\n",
     "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\n",
     0,
     "lsqfitv1: danV1.txt holds 6 values, not 2 x 2: the times t are its first 2 values, the "
     "values V the next 2, the rest is not read (the count for the whole file is 3)\n"},
    {"CountAboveHalfTheValues",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}},
     {},
     {},
     "4\n1\n",
     "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\n",
     0,
     "lsqfitv1: danV1.txt holds 6 values, fewer than the 8 (4 times t, then 4 values V) that the "
     "count 4 needs: the missing ones read as 0\n"},
    {"OddNumberOfValues",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n7\r\n"}},
     {},
     {},
     "3\n1\n",
     "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\n",
     0,
     "lsqfitv1: danV1.txt holds 7 values, not 2 x 3: the times t are its first 3 values, the "
     "values V the next 3, the rest is not read\n"},
    {"CountAsAReal",
     "lsqfitv1",
     {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}},
     {},
     {},
     "3.0\n1\n",
     "Vvedite kolichestvo tochek\r\nRuntime error 106 at 8CB4:0087.\r\n",
     106,
     "lsqfitv1: the number of points must be a whole number: '3.0'\n"},
    {"NoDFile",
     "curveplot",
     {{"D2.txt", kPlotD2}, {"V1.txt", kPlotV1}, {"V2.txt", kPlotV2}},
     {"--png", "plot.png"},
     {},
     "",
     "Runtime error 002 at 4F39:0089.\r\n",
     2,
     "curveplot: D.txt not found in {folder} (it holds 100 lines of a time and the height of mass "
     "1 in pixels); vibextract makes the four plot files from a run\n"},
    {"NoD2File",
     "curveplot",
     {{"D.txt", kPlotD}, {"V1.txt", kPlotV1}, {"V2.txt", kPlotV2}},
     {"--png", "plot.png"},
     {},
     "",
     "Runtime error 002 at 4F39:008C.\r\n",
     2,
     "curveplot: D2.txt not found in {folder} (it holds 100 lines of a time and the height of mass "
     "2 in pixels); vibextract makes the four plot files from a run\n"},
    {"NoV1File",
     "curveplot",
     {{"D.txt", kPlotD}, {"D2.txt", kPlotD2}, {"V2.txt", kPlotV2}},
     {"--png", "plot.png"},
     {},
     "",
     "Runtime error 002 at 4F39:008E.\r\n",
     2,
     "curveplot: V1.txt not found in {folder} (it holds 100 lines of a time and the velocity of "
     "mass 1 as an integer); vibextract makes the four plot files from a run\n"},
    {"NoV2File",
     "curveplot",
     {{"D.txt", kPlotD}, {"D2.txt", kPlotD2}, {"V1.txt", kPlotV1}},
     {"--png", "plot.png"},
     {},
     "",
     "Runtime error 002 at 4F39:0090.\r\n",
     2,
     "curveplot: V2.txt not found in {folder} (it holds 100 lines of a time and the velocity of "
     "mass 2 as an integer; its times label the grid); vibextract makes the four plot files from a "
     "run\n"},
    {"CommaInATime",
     "curveplot",
     {{"D.txt", "0,5 10\r\n"}, {"D2.txt", kPlotD2}, {"V1.txt", kPlotV1}, {"V2.txt", kPlotV2}},
     {"--png", "plot.png"},
     {},
     "",
     "Runtime error 106 at 4F39:0083.\r\n",
     106,
     "curveplot: D.txt line 1: the time of point 1 is '0,5', not a number (decimals take a "
     "point)\n"},
    {"ValueWithDecimals",
     "curveplot",
     {{"D.txt", kPlotD},
      {"D2.txt", "0.5 10\r\n0.7 12.5\r\n"},
      {"V1.txt", kPlotV1},
      {"V2.txt", kPlotV2}},
     {"--png", "plot.png"},
     {},
     "",
     "Runtime error 106 at 4F39:0083.\r\n",
     106,
     "curveplot: D2.txt line 2: the value of point 2 is '12.5', not a whole number (the height in "
     "whole pixels)\n"},
    {"BadNumberInV2",
     "curveplot",
     {{"D.txt", kPlotD}, {"D2.txt", kPlotD2}, {"V1.txt", kPlotV1}, {"V2.txt", "0.5 x\r\n"}},
     {"--png", "plot.png"},
     {},
     "",
     "Runtime error 106 at 4F39:0083.\r\n",
     106,
     "curveplot: V2.txt line 1: the value of point 1 is 'x', not a number (letters are no "
     "digits)\n"},
    {"PictureFolderMissing",
     "curveplot",
     {{"D.txt", kPlotD}, {"D2.txt", kPlotD2}, {"V1.txt", kPlotV1}, {"V2.txt", kPlotV2}},
     {"--png", "nofolder/plot.png"},
     {},
     "",
     "Runtime error 003 at 01F6:004C.\r\n",
     3,
     "curveplot: cannot write nofolder/plot.png: path not found (3)\n"},
    {"PngWithoutAName",
     "curveplot",
     {{"D.txt", kPlotD}, {"D2.txt", kPlotD2}, {"V1.txt", kPlotV1}, {"V2.txt", kPlotV2}},
     {"--png"},
     {},
     "",
     "Runtime error 002 at 01F6:0037.\r\n",
     2,
     "curveplot: --png needs the name of the picture file\n"},
    {"ScaleOutOfRange",
     "curveplot",
     {{"D.txt", kPlotD}, {"D2.txt", kPlotD2}, {"V1.txt", kPlotV1}, {"V2.txt", kPlotV2}},
     {"--png", "plot.png", "--scale", "9"},
     {},
     "",
     "Runtime error 106 at 01F6:003D.\r\n",
     106,
     "curveplot: --scale \"9\" is not a whole number from 1 to 8\n"},
    {"NoDisplay",
     "curveplot",
     {{"D.txt", kPlotD}, {"D2.txt", kPlotD2}, {"V1.txt", kPlotV1}, {"V2.txt", kPlotV2}},
     {},
     {"DISPLAY=", "WAYLAND_DISPLAY="},
     "",
     "Graphics Error: Graphics not initialized (use InitGraph)\r\n",
     1,
     "curveplot: no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n"},
    {"PictureNameWithoutPng",
     "curveplot",
     {{"D.txt", kPlotD}, {"D2.txt", kPlotD2}, {"V1.txt", kPlotV1}, {"V2.txt", kPlotV2}},
     {"plot.png"},
     {"DISPLAY=", "WAYLAND_DISPLAY="},
     "",
     "Graphics Error: Graphics not initialized (use InitGraph)\r\n",
     1,
     "curveplot: 'plot.png' is ignored; for a picture: curveplot --png plot.png\ncurveplot: no "
     "display: neither DISPLAY nor WAYLAND_DISPLAY is set\n"},
    {"PngAndScaleWithEquals",
     "curveplot",
     {{"D.txt", kPlotD}, {"D2.txt", kPlotD2}, {"V1.txt", kPlotV1}, {"V2.txt", kPlotV2}},
     {"--png=plot.png", "--scale=9"},
     {},
     "",
     "Runtime error 106 at 01F6:003D.\r\n",
     106,
     "curveplot: --scale \"9\" is not a whole number from 1 to 8\n"},
    {"ShortPlotFiles",
     "curveplot",
     {{"D.txt",
       "0.0 0\r\n1.0 1\r\n2.0 2\r\n3.0 3\r\n4.0 4\r\n5.0 5\r\n6.0 6\r\n7.0 7\r\n8.0 8\r\n9.0 "
       "9\r\n10.0 10\r\n11.0 11\r\n12.0 12\r\n13.0 13\r\n14.0 14\r\n15.0 15\r\n16.0 16\r\n17.0 "
       "17\r\n18.0 18\r\n19.0 19\r\n20.0 20\r\n21.0 21\r\n22.0 22\r\n23.0 23\r\n24.0 24\r\n25.0 "
       "25\r\n26.0 26\r\n27.0 27\r\n28.0 28\r\n29.0 29\r\n30.0 30\r\n31.0 31\r\n32.0 32\r\n33.0 "
       "33\r\n34.0 34\r\n35.0 35\r\n36.0 36\r\n37.0 37\r\n38.0 38\r\n39.0 39\r\n40.0 40\r\n41.0 "
       "41\r\n42.0 42\r\n43.0 43\r\n44.0 44\r\n45.0 45\r\n46.0 46\r\n47.0 47\r\n48.0 48\r\n49.0 "
       "49\r\n"},
      {"D2.txt", kPlotD2},
      {"V1.txt", kPlotV1},
      {"V2.txt", ""}},
     {"--png", "plot.png"},
     {},
     "",
     "",
     0,
     "curveplot: D.txt holds 50, V2.txt holds 0 of the 100 points a plot file gives: the missing "
     "ones read as 0, and V2.txt's missing times label the grid 0.00\n"},
    {"ArgumentsGiven",
     "vibheun2",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}},
     {"dan.txt", "rez.txt"},
     {},
     "",
     "",
     0,
     "vibheun2: 'dan.txt', 'rez.txt' are ignored; it takes no arguments and works on the files of "
     "the current folder (vibheun2 --help)\n"},
    {"ArgumentsGiven",
     "vibheun05",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}},
     {"dan.txt", "rez.txt"},
     {},
     "",
     "",
     0,
     "vibheun05: 'dan.txt', 'rez.txt' are ignored; it takes no arguments and works on the files of "
     "the current folder (vibheun05 --help)\n"},
    {"ArgumentsGiven",
     "vibeuler1",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}},
     {"dan.txt", "rez.txt"},
     {},
     "",
     "",
     0,
     "vibeuler1: 'dan.txt', 'rez.txt' are ignored; it takes no arguments and works on the files of "
     "the current folder (vibeuler1 --help)\n"},
    {"ScaleWithEquals",
     "vibextract",
     {{"rez22.txt",
       "  t       y1      y2      V1      V2\r\n0.000   0.100   0.000   0.000   0.000\r\n0.019   "
       "0.200   0.000   0.017   0.000\r\n\r\n"}},
     {"--scale=2", "rez22.txt", "rez1.txt"},
     {},
     "",
     "rez22.txt: 2 rows read, t 0.000 to 0.019\r\ny1, y2 x 2 pixels per m (given) -> D.txt, "
     "D2.txt\r\nV1, V2 x 10588.235294 pixels per m/s (the largest, 0.017, at 180) -> V1.txt, "
     "V2.txt\r\nplot files: 2 points each; danV1.txt, danV2.txt: 2 points\r\ncount to answer in "
     "the fits' dialogue: 2\r\n",
     0,
     "vibextract: 'rez1.txt' is ignored; vibextract [--scale S] [--vscale S] RESULT_FILE reads one "
     "result file\n"},
    {"FileAfterTheEndOfOptions",
     "vibextract",
     {{"--scale",
       "  t       y1      y2      V1      V2\r\n0.000   0.100   0.000   0.000   0.000\r\n0.019   "
       "0.200   0.000   0.017   0.000\r\n\r\n"}},
     {"--", "--scale"},
     {},
     "",
     "--scale: 2 rows read, t 0.000 to 0.019\r\ny1, y2 x 900 pixels per m (the largest, 0.200, at "
     "180) -> D.txt, D2.txt\r\nV1, V2 x 10588.235294 pixels per m/s (the largest, 0.017, at 180) "
     "-> V1.txt, V2.txt\r\nplot files: 2 points each; danV1.txt, danV2.txt: 2 points\r\ncount to "
     "answer in the fits' dialogue: 2\r\n",
     0,
     ""},
    {"ScaleWithoutANumber",
     "vibextract",
     {{"rez22.txt",
       "  t       y1      y2      V1      V2\r\n0.000   0.100   0.000   0.000   0.000\r\n0.019   "
       "0.200   0.000   0.017   0.000\r\n\r\n"}},
     {"rez22.txt", "--vscale"},
     {},
     "",
     "Runtime error 106 at 01F6:00E0.\r\n",
     106,
     "vibextract: --vscale needs a number\n"},
    {"NoResultFileNamed",
     "vibextract",
     {},
     {},
     {},
     "",
     "Runtime error 002 at 01F6:00E4.\r\n",
     2,
     "vibextract: no result file named (vibextract [--scale S] [--vscale S] RESULT_FILE)\n"},
    {"ResultFileMissing",
     "vibextract",
     {},
     {"rez22.txt"},
     {},
     "",
     "Runtime error 002 at 01F6:0110.\r\n",
     2,
     "vibextract: rez22.txt: file not found (2)\n"},
    {"NotAResultFile",
     "vibextract",
     {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}},
     {"dan.txt"},
     {},
     "",
     "Runtime error 106 at 01F6:0115.\r\n",
     106,
     "vibextract: dan.txt: no result table (line 1 is not the header t y1 y2 V1 V2)\n"},
};

// Holds nothing of its own; it only ties StopCase to GetParam(). GoogleTest makes a new object for
// each case, so no state passes from one row to the next.
class StopTest : public testing::TestWithParam<StopCase> {};

// Builds the folder of the case, runs the program in it and compares the three results with the
// row. The comparisons are EXPECTs, so one failure still shows what the other two gave. After that
// it checks the form of standard error independently of the row's text, so a row written with a
// badly formed message fails too, even if the program prints exactly that message.
TEST_P(StopTest, KeepsTheOutputAndExplainsOnStandardError) {
  // A reference is enough, because GoogleTest keeps the parameter alive while the test runs.
  const StopCase& c = GetParam();
  // Each case has its own folder, so result files of another case cannot turn up in it. It is
  // declared before the run and stays in scope to the end of the test, since its path is needed
  // again when the messages are compared.
  ScratchDir dir;
  // The entries are made in the order of the row and all before the program starts. Names are
  // taken relative to the folder of the run.
  for (const auto& [name, content] : c.files) {
    // The marks "/" and "@" are checked before the content is taken literally, so a case cannot
    // ask for an ordinary file that holds just a slash or that begins with an at sign.
    if (content == "/") {
      // A folder with the name of a result file makes the program fail when it creates that file,
      // which is the error 005 that the ResultFileIsAFolder rows expect. Only the last part of the
      // path is made, so a nested name would throw std::filesystem::filesystem_error, and the test
      // would fail before the run.
      std::filesystem::create_directory(dir / name);
    } else if (content.starts_with("@")) {
      // The target comes first and the link second. substr(1) drops the mark, so "@/dev/full"
      // under the name rez22.txt becomes a link rez22.txt that points to /dev/full. The target is
      // not looked up here: a link to a path that does not exist would be made without an error,
      // and the difference would show only in the run.
      std::filesystem::create_symlink(content.substr(1), dir / name);
    } else {
      dir.write(name, content);
    }
  }
  // The options start with their defaults, and the three fields that a row controls are then all
  // set, even when the row leaves them empty.
  RunOptions options;
  // Set for programs that ask no questions too; there it is the empty string.
  options.input = c.input;
  // FileAfterTheEndOfOptions shows why arguments are passed on untouched: it gives "--" and then
  // "--scale" as the name of a file, and the program alone has to tell that name from the option.
  options.arguments = c.arguments;
  options.environment = c.environment;
  // The folder of the case is handed over as the place of the run, because the programs open names
  // such as dan.txt without a path. The result holds both streams apart, so the explanation on
  // standard error can never slip into the comparison of standard output.
  const RunResult result = testsupport::runProgram(programNamed(c.program), dir.path(), options);
  // The whole text is compared, not just the last line, so a missing prompt or a lost CR fails as
  // well. In DegreeInWordsAskedAgain, for example, the refusal of degree 5 and the repeated
  // question must stand before the error line.
  EXPECT_EQ(result.output, c.output);
  // A process passes on only the low 8 bits of its exit status on POSIX systems, so the expected
  // codes have to lie between 0 and 255; the highest in the table is 255 itself.
  EXPECT_EQ(result.exitCode, c.exitCode);
  // The explanation names the folder of the run as {folder}.
  std::string errors = result.errors;
  // The path is looked for as plain text, in the spelling that ScratchDir gives. A program that
  // printed the same folder in another spelling, for example with a symbolic link resolved, would
  // not match and the comparison below would fail.
  const std::string folder = dir.path().string();
  // Replaces the path wherever it occurs, one occurrence at a time, and searches again from the
  // start each time. The loop ends because "{folder}" does not itself contain the path, so each
  // pass leaves one occurrence fewer; this relies on the path not being empty.
  for (std::size_t at; (at = errors.find(folder)) != std::string::npos;) {
    // The text may become shorter or longer here, which is why the position is looked up afresh
    // and not carried over. Putting a fixed word in place of the path lets the rows be constants
    // although the folder differs from run to run.
    errors.replace(at, folder.size(), "{folder}");
  }
  // Compares the copy in which the folder was replaced. result.errors is left as the program wrote
  // it and is what the checks below go through.
  EXPECT_EQ(errors, c.errors);

  // A stop says why, and a newcomer's mistake takes at most two lines, each beginning with
  // the program's name.
  int lines = 0;
  // Here at is the start of a line, and the step moves it just past the next line feed. For
  // "a\nb\n", 4 characters long, it takes the values 0 and 2, and 4 ends the loop with two lines
  // counted. Empty text gives no pass at all, so lines stays 0. The step is only valid when there
  // is a line feed left, which the ASSERT in the body makes sure of.
  for (std::size_t at = 0; at < result.errors.size(); at = result.errors.find('\n', at) + 1) {
    ++lines;
    // Compares just the beginning of the line: the length of the name plus 2 for the colon and the
    // blank, so 10 characters for "vibheun2: ". A line that is shorter than this is compared as
    // far as it goes and counts as different. A failure prints the text from this line on.
    EXPECT_EQ(result.errors.compare(at, c.program.size() + 2, c.program + ": "), 0)
        << result.errors.substr(at);
    // This has to be an ASSERT, which leaves the test at once. With no line feed left, find would
    // return npos, and npos + 1 wraps round to 0, so the loop would start again at the first line
    // and never end.
    ASSERT_NE(result.errors.find('\n', at), std::string::npos) << "a line without its end";
  }
  // Two lines occur when a remark comes before the stop itself: DiskFullAtTheMaxima first says
  // that n makes no step and then that the disk is full, and PictureNameWithoutPng first says
  // which argument is ignored.
  EXPECT_LE(lines, 2);
  // The condition uses the expected code, so a row for a successful run may be silent or carry a
  // remark. For a stop, silence is a failure here even if the row itself was written with an empty
  // text.
  if (c.exitCode != 0) {
    EXPECT_GE(lines, 1) << "a stop without words";
  }
}

// Makes one test for each row of kStops, with names such as
// Programs/StopTest.KeepsTheOutputAndExplainsOnStandardError/NoDanFile_vibheun2, so a single row
// can be picked with --gtest_filter. A row added to the table becomes a test with no further
// change.
INSTANTIATE_TEST_SUITE_P(Programs, StopTest, testing::ValuesIn(kStops), [](const auto& info) {
  // The program is part of the name because the first half repeats: CommaInATime is there for
  // lsqfitv1 and for curveplot. GoogleTest requires the names in one instantiation to be unique
  // and aborts on a duplicate, so the same name may not be used twice for one program.
  return info.param.name + "_" + info.param.program;
});

// Every fault place carries its own words, or stands in a group that has them: a stop never
// falls back to the bare cause ("division by zero (200)"). Inputs drawn from values that
// reach the program's stops anywhere in its sequence, also the operations of the steps and
// of the elimination that no single case above reaches.
TEST(StopWords, NoStopOfExtremeInputsFallsBackToTheBareCause) {
  // Kept as text, because they go into the data files exactly as they stand here. Zeros lead to
  // divisions by zero and negative numbers to roots without a value. The large ones are set
  // against 1.7e38, the largest real named in the messages: 1e38 and 3e37 need only a small factor
  // to pass it, and 2e19 passes it when squared, with 4e38. The tiny ones do the same as divisors.
  const char* const kValues[] = {"0",     "1",     "-1",   "0.098", "1e38", "-1e38", "1e20",
                                 "1e-20", "1e-38", "3e37", "1.5",   "2e19", "-0.05", "7"};
  // Values for n, the ninth number of dan.txt; the lsqfitv1 runs do not use them. 1, 3 and 100 let
  // the steps run, 0 leads to the division by n, and -2 and 40000 (-25536 in 16 bits) make no
  // step. "1,5" and "x" are not whole numbers.
  const char* const kCounts[] = {"0", "1", "3", "100", "-2", "40000", "1,5", "x"};
  // Describes a whole line made up of the program's name, a colon, a few words and a number in
  // parentheses, as in "vibheun2: division by zero (200)". The words may hold only lower-case
  // letters, blanks, slashes and hyphens. An explanation such as "m2 is 0 in dan.txt: ..." has
  // digits, points or other signs in it and does not fit. The line feed belongs to the pattern, so
  // the text compared with it has to keep its own.
  const std::regex bareCause("[a-z0-9]+: [a-z /-]+ \\([0-9]+\\)\n");
  // The seed is fixed, and the C++ standard lays down the sequence of mt19937, so the same inputs
  // come up at each execution and a failure can be repeated. The draws follow one another in a
  // single sequence: one draw more or less, or a table of another length, changes the inputs of
  // the runs after it.
  std::mt19937 random(20);
  // Takes the table by reference, so that it stays an array and std::size knows its length. The
  // generator is captured by reference too, so these picks and the direct draws further down
  // advance the same sequence.
  auto pick = [&random](const auto& table) {
    // The remainder keeps the index inside the table. With the 14 entries of kValues, a draw of 31
    // gives 31 % 14 = 3 and so "0.098".
    return std::string(table[random() % std::size(table)]);
  };
  // The 90 runs are shared out by run % 3: the remainders 0 and 1, 60 runs, work on a dan.txt, and
  // the remainder 2, 30 runs, goes to lsqfitv1.
  for (int run = 0; run < 90; ++run) {
    // A new folder for each run, so neither the data nor the result file of the run before can
    // affect this one.
    ScratchDir dir;
    std::string program;
    // Made anew in each pass, so the answers set for an lsqfitv1 run do not carry over to the next
    // program, which is given no input.
    RunOptions options;
    if (run % 3 != 2) {
      program = std::vector<std::string>{"vibheun2", "vibheun05", "vibeuler1"}[run % 3];
      std::string dan;
      // Eight numbers in the order m1 m2 d1 d2 y10 y20 V10 V20. The blank after each one also
      // separates the last from n, which is added when the file is written. They are drawn
      // independently, so one file can combine several causes for a stop, and the run ends at
      // whichever it meets first.
      for (int v = 0; v < 8; ++v) dan += pick(kValues) + " ";
      // Completes the file as a single line of nine entries. n comes from its own table because it
      // is a whole number with its own limits, and most values of kValues would already stop the
      // run when n is read.
      dir.write("dan.txt", dan + pick(kCounts) + "\r\n");
    } else {
      program = "lsqfitv1";
      std::string data;
      // Gives 2 to 5 points: a draw of 7, for example, leaves 7 % 4 = 3 and makes 5. The remainder
      // is taken while the number is still unsigned and only then converted, so the result cannot
      // be negative.
      const int points = 2 + static_cast<int>(random() % 4);
      // First the times and then as many values V, one a line, which makes 2 x points entries. The
      // file thus agrees with the count in the answers, and the run does not depend on missing
      // values being read as 0. Equal times are likely with such a short table, and they lead to
      // zero pivots in the elimination.
      for (int v = 0; v < 2 * points; ++v) data += pick(kValues) + "\r\n";
      dir.write("danV1.txt", data);
      // Answers the two questions, the count and then the degree, each on its own line. The degree
      // is drawn from 0 to points - 1, so 3 points give 0, 1 or 2. A degree that is too high is
      // refused and asked again, as DegreeInWordsAskedAgain shows with 5 for 3 points, and this
      // input has no third answer to give.
      options.input = std::to_string(points) + "\n" + std::to_string(random() % points) + "\n";
    }
    // Goes through the same path as the cases of the table, so what is judged here is the whole
    // program with its real files and streams, not the wording functions on their own.
    const RunResult result = testsupport::runProgram(programNamed(program), dir.path(), options);
    // Adds the program, the folder and the standard output to any failure in the rest of this
    // pass. The assertions below show only standard error, while the place of the stop is in the
    // output, and that place tells which operation still lacks words of its own.
    SCOPED_TRACE(program + " in " + dir.path().string() + ": " + result.output);
    // A run that ends with 0 did not stop, so there are no words to judge; a remark it may have
    // written is not looked at.
    if (result.exitCode == 0) continue;
    // An ASSERT and not an EXPECT, because the next statement subtracts 2 from the length, which
    // would wrap round for an empty text. It also catches a stop that gives no explanation
    // whatsoever.
    ASSERT_FALSE(result.errors.empty());
    // Takes the last line with its line feed. The search goes backwards from size() - 2 so as to
    // skip the final line feed: in "a\nb\n" it starts at 2, finds the one at 1 and yields "b\n".
    // With a single line nothing is found, and npos + 1 is 0, so the whole text is taken. The last
    // line is the right one because a remark about n may come before the words of the stop.
    const std::string last =
        result.errors.substr(result.errors.rfind('\n', result.errors.size() - 2) + 1);
    // regex_match demands that the whole line fits the pattern, so a longer explanation that
    // merely contains a cause and its number, such as "disk full (101); what was written ...", is
    // accepted. Being an EXPECT, it lets the remaining runs go on, and one execution lists all the
    // drawn inputs that end in bare words.
    EXPECT_FALSE(std::regex_match(last, bareCause)) << result.errors;
  }
}

}  // namespace
