// The message line of every fault stop, to the character: the code and the place (the
// program's number and that of the statement or operation that stopped the run, written
// "{marker}" here and looked up for the row's program). Each row is a whole run in a
// scratch folder: its files (and folders in the way of a file), its answers on standard
// input, its exit code and all of its standard output. A change to a program's sources that
// moves a fault to another statement shows here; one that moves a statement does not.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/stop_places.h"

namespace {

using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

// One row of kStops, filled by position, so the order of the members is the order of the values in
// each row. The first two are both plain C strings: swapped, they would still compile and only go
// wrong at run time. A new member belongs at the end, or else every row has to be changed with it.
// The vibheun2, vibheun05 and vibeuler1 rows give the same inputs and differ only in the program
// and in the folder that blocks the result file: rez22.txt, rez205.txt and rez1.txt.
struct StopCase {
  // Serves three ends: the path of the program to run, the program whose places fill the markers,
  // and the first half of the test's name. It points at a literal, so a test for equal text needs
  // a std::string around it, as == on two pointers compares addresses.
  const char* program;  // curveplot_offscreen: curveplot's window sequence, drawn offscreen
  // The second half of the test's name; it is never passed to the program. Letters and digits
  // only, because GoogleTest refuses other characters but the underscore in a parameter's name. It
  // has to be unique only among the rows of one program: NoDanFile stands under three of them.
  const char* name;
  // Passed on in this order, without the program's own name. Only the curveplot rows have any,
  // "--png plot.png"; the curveplot_offscreen rows run with none. One pair of braces is right for
  // two words: in a second pair, C++ would take the two literals as the begin and end pointers of
  // a single string.
  std::vector<std::string> arguments;
  // Written before the run, byte for byte, so the line ends and the missing ones are part of the
  // case. A file is tested as missing by leaving it out: NoD2File lists D.txt, V1.txt and V2.txt
  // only. The numbers choose the statement that stops: in lsqfitv1, 1e20 is to stop at fit.power,
  // while 1e19 with 1e30 is to get past it and stop at fit.weightedTerm.
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  // A folder bears the name of a file the program opens or creates, which gives code 005 where a
  // missing file gives 002. A name must not stand in files of the same row too, since a folder
  // cannot be made where a file already lies.
  std::vector<std::string> folders;                        // folders made in a file's place
  // Only the lsqfit rows have answers: the number of points, then the degree, a line each. Both
  // are given even where the run stops before it asks. BadTimeToken has "3\n1\n", yet its output
  // shows the first question alone, so the data are read between the two questions; NoDataFile
  // stops before either.
  std::string answers;                                     // standard input
  // The same number as in the message, without its padding: 2 here is "002" in the output. The two
  // are checked apart, so a row needs both changed together. The highest in the table is 207,
  // which fits the 8 bits that a POSIX exit status keeps.
  int exitCode;
  // Compared whole, with the "\r\n" line ends and any questions written before the stop. The
  // marker is what tells apart rows of one code: D1Zero, D2Zero and NZero all end with 200, but at
  // sim.k1, sim.k2 and sim.h. EightNumbers expects the same line as NZero, so a ninth number left
  // out is to act as a zero.
  std::string output;  // the whole standard output
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StopCase. Without it a failing test would show the row as raw bytes, pointers included, which
// differ from run to run. With it the row reads, for example, "vibheun2 NoDanFile".
void PrintTo(const StopCase& stop, std::ostream* os) { *os << stop.program << " " << stop.name; }

// One row a run, the output on the row's second line.
// clang-format off
const StopCase kStops[] = {
    {"vibheun2", "NoDanFile", {}, {}, {}, "",
     2, "Runtime error 002 at {sim.danOpen}.\r\n"},
    {"vibheun2", "DanFileIsAFolder", {}, {}, {"dan.txt"}, "",
     5, "Runtime error 005 at {sim.danOpen}.\r\n"},
    {"vibheun2", "BadTokenM1", {}, {{"dan.txt", "1,5 1 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun2", "BadTokenM2", {}, {{"dan.txt", "1 1,5 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun2", "BadTokenD1", {}, {{"dan.txt", "1 1 1,5 0.196 0 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun2", "BadTokenD2", {}, {{"dan.txt", "1 1 0.098 1,5 0 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun2", "BadTokenY10", {}, {{"dan.txt", "1 1 0.098 0.196 1,5 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun2", "BadTokenY20", {}, {{"dan.txt", "1 1 0.098 0.196 0 1,5 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun2", "BadTokenV10", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 1,5 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun2", "BadTokenV20", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 1,5 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun2", "BadTokenN", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100.0\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun2", "D1Zero", {}, {{"dan.txt", "1 1 0 0.196 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.k1}.\r\n"},
    {"vibheun2", "D2Zero", {}, {{"dan.txt", "1 1 0.098 0 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.k2}.\r\n"},
    {"vibheun2", "M1Zero", {}, {{"dan.txt", "0 1 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.T1}.\r\n"},
    {"vibheun2", "MassesSumToZero", {}, {{"dan.txt", "1 -1 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.omega}.\r\n"},
    {"vibheun2", "NZero", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 0\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.h}.\r\n"},
    {"vibheun2", "EightNumbers", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 0\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.h}.\r\n"},
    {"vibheun2", "M2ZeroAtTheFirstStep", {}, {{"dan.txt", "1 0 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.accel2}.\r\n"},
    {"vibheun2", "OverflowInTheConstants", {}, {{"dan.txt", "1e38 1 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     205, "Runtime error 205 at {sim.k1}.\r\n"},
    {"vibheun2", "OverflowAtTheFirstStep", {}, {{"dan.txt", "1 1 0.098 0.196 1e37 0 0 0 100\r\n"}}, {}, "",
     205, "Runtime error 205 at {sim.accel1.forced}.\r\n"},
    {"vibheun2", "OverflowDuringTheSteps", {}, {{"dan.txt", "1 1e-6 0.1 0.1 0.01 0 0 0 10\r\n"}}, {}, "",
     205, "Runtime error 205 at {sim.accel2}.\r\n"},
    {"vibheun2", "NegativeDeflection1", {}, {{"dan.txt", "1 1 -0.05 0.196 0 0 0 0 100\r\n"}}, {}, "",
     207, "Runtime error 207 at {sim.omega}.\r\n"},
    {"vibheun2", "NegativeDeflection2", {}, {{"dan.txt", "1 1 0.098 -0.05 0 0 0 0 100\r\n"}}, {}, "",
     207, "Runtime error 207 at {sim.omega}.\r\n"},
    {"vibheun2", "ResultFileIsAFolder", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}}, {"rez22.txt"}, "",
     5, "Runtime error 005 at {sim.resultCreate}.\r\n"},
    {"vibheun05", "NoDanFile", {}, {}, {}, "",
     2, "Runtime error 002 at {sim.danOpen}.\r\n"},
    {"vibheun05", "DanFileIsAFolder", {}, {}, {"dan.txt"}, "",
     5, "Runtime error 005 at {sim.danOpen}.\r\n"},
    {"vibheun05", "BadTokenM1", {}, {{"dan.txt", "1,5 1 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun05", "BadTokenM2", {}, {{"dan.txt", "1 1,5 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun05", "BadTokenD1", {}, {{"dan.txt", "1 1 1,5 0.196 0 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun05", "BadTokenD2", {}, {{"dan.txt", "1 1 0.098 1,5 0 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun05", "BadTokenY10", {}, {{"dan.txt", "1 1 0.098 0.196 1,5 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun05", "BadTokenY20", {}, {{"dan.txt", "1 1 0.098 0.196 0 1,5 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun05", "BadTokenV10", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 1,5 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun05", "BadTokenV20", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 1,5 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun05", "BadTokenN", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100.0\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibheun05", "D1Zero", {}, {{"dan.txt", "1 1 0 0.196 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.k1}.\r\n"},
    {"vibheun05", "D2Zero", {}, {{"dan.txt", "1 1 0.098 0 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.k2}.\r\n"},
    {"vibheun05", "M1Zero", {}, {{"dan.txt", "0 1 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.T1}.\r\n"},
    {"vibheun05", "MassesSumToZero", {}, {{"dan.txt", "1 -1 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.omega}.\r\n"},
    {"vibheun05", "NZero", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 0\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.h}.\r\n"},
    {"vibheun05", "EightNumbers", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 0\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.h}.\r\n"},
    {"vibheun05", "M2ZeroAtTheFirstStep", {}, {{"dan.txt", "1 0 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.accel2}.\r\n"},
    {"vibheun05", "OverflowInTheConstants", {}, {{"dan.txt", "1e38 1 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     205, "Runtime error 205 at {sim.k1}.\r\n"},
    {"vibheun05", "OverflowAtTheFirstStep", {}, {{"dan.txt", "1 1 0.098 0.196 1e37 0 0 0 100\r\n"}}, {}, "",
     205, "Runtime error 205 at {sim.accel1.forced}.\r\n"},
    {"vibheun05", "OverflowDuringTheSteps", {}, {{"dan.txt", "1 1e-6 0.1 0.1 0.01 0 0 0 10\r\n"}}, {}, "",
     205, "Runtime error 205 at {sim.accel2}.\r\n"},
    {"vibheun05", "NegativeDeflection1", {}, {{"dan.txt", "1 1 -0.05 0.196 0 0 0 0 100\r\n"}}, {}, "",
     207, "Runtime error 207 at {sim.omega}.\r\n"},
    {"vibheun05", "NegativeDeflection2", {}, {{"dan.txt", "1 1 0.098 -0.05 0 0 0 0 100\r\n"}}, {}, "",
     207, "Runtime error 207 at {sim.omega}.\r\n"},
    {"vibheun05", "ResultFileIsAFolder", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}}, {"rez205.txt"}, "",
     5, "Runtime error 005 at {sim.resultCreate}.\r\n"},
    {"vibeuler1", "NoDanFile", {}, {}, {}, "",
     2, "Runtime error 002 at {sim.danOpen}.\r\n"},
    {"vibeuler1", "DanFileIsAFolder", {}, {}, {"dan.txt"}, "",
     5, "Runtime error 005 at {sim.danOpen}.\r\n"},
    {"vibeuler1", "BadTokenM1", {}, {{"dan.txt", "1,5 1 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibeuler1", "BadTokenM2", {}, {{"dan.txt", "1 1,5 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibeuler1", "BadTokenD1", {}, {{"dan.txt", "1 1 1,5 0.196 0 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibeuler1", "BadTokenD2", {}, {{"dan.txt", "1 1 0.098 1,5 0 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibeuler1", "BadTokenY10", {}, {{"dan.txt", "1 1 0.098 0.196 1,5 0 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibeuler1", "BadTokenY20", {}, {{"dan.txt", "1 1 0.098 0.196 0 1,5 0 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibeuler1", "BadTokenV10", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 1,5 0 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibeuler1", "BadTokenV20", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 1,5 100\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibeuler1", "BadTokenN", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100.0\r\n"}}, {}, "",
     106, "Runtime error 106 at {sim.inputRead}.\r\n"},
    {"vibeuler1", "D1Zero", {}, {{"dan.txt", "1 1 0 0.196 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.k1}.\r\n"},
    {"vibeuler1", "D2Zero", {}, {{"dan.txt", "1 1 0.098 0 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.k2}.\r\n"},
    {"vibeuler1", "M1Zero", {}, {{"dan.txt", "0 1 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.T1}.\r\n"},
    {"vibeuler1", "MassesSumToZero", {}, {{"dan.txt", "1 -1 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.omega}.\r\n"},
    {"vibeuler1", "NZero", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 0\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.h}.\r\n"},
    {"vibeuler1", "EightNumbers", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 0\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.h}.\r\n"},
    {"vibeuler1", "M2ZeroAtTheFirstStep", {}, {{"dan.txt", "1 0 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     200, "Runtime error 200 at {sim.accel2}.\r\n"},
    {"vibeuler1", "OverflowInTheConstants", {}, {{"dan.txt", "1e38 1 0.098 0.196 0 0 0 0 100\r\n"}}, {}, "",
     205, "Runtime error 205 at {sim.k1}.\r\n"},
    {"vibeuler1", "OverflowAtTheFirstStep", {}, {{"dan.txt", "1 1 0.098 0.196 1e37 0 0 0 100\r\n"}}, {}, "",
     205, "Runtime error 205 at {sim.accel1.forced}.\r\n"},
    {"vibeuler1", "OverflowDuringTheSteps", {}, {{"dan.txt", "1 1e-6 0.1 0.1 0.01 0 0 0 10\r\n"}}, {}, "",
     205, "Runtime error 205 at {sim.accel2}.\r\n"},
    {"vibeuler1", "NegativeDeflection1", {}, {{"dan.txt", "1 1 -0.05 0.196 0 0 0 0 100\r\n"}}, {}, "",
     207, "Runtime error 207 at {sim.omega}.\r\n"},
    {"vibeuler1", "NegativeDeflection2", {}, {{"dan.txt", "1 1 0.098 -0.05 0 0 0 0 100\r\n"}}, {}, "",
     207, "Runtime error 207 at {sim.omega}.\r\n"},
    {"vibeuler1", "ResultFileIsAFolder", {}, {{"dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n"}}, {"rez1.txt"}, "",
     5, "Runtime error 005 at {sim.resultCreate}.\r\n"},
    {"lsqfitv1", "NoDataFile", {}, {}, {}, "3\n1\n",
     2, "Runtime error 002 at {fit.dataOpen}.\r\n"},
    {"lsqfitv1", "DataFileIsAFolder", {}, {}, {"danV1.txt"}, "3\n1\n",
     5, "Runtime error 005 at {fit.dataOpen}.\r\n"},
    {"lsqfitv1", "BadCountToken", {}, {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}}, {}, "3x\n1\n",
     106, "Vvedite kolichestvo tochek\r\nRuntime error 106 at {fit.countRead}.\r\n"},
    {"lsqfitv1", "BadDegreeToken", {}, {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}}, {}, "3\n1.0\n",
     106, "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 106 at {fit.degreeRead}.\r\n"},
    {"lsqfitv1", "BadTimeToken", {}, {{"danV1.txt", "0\r\n1,5\r\n2\r\n1\r\n3\r\n5\r\n"}}, {}, "3\n1\n",
     106, "Vvedite kolichestvo tochek\r\nRuntime error 106 at {fit.dataValueRead}.\r\n"},
    {"lsqfitv1", "BadValueToken", {}, {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3,5\r\n5\r\n"}}, {}, "3\n1\n",
     106, "Vvedite kolichestvo tochek\r\nRuntime error 106 at {fit.dataValueRead}.\r\n"},
    {"lsqfitv1", "ZeroPivot", {}, {{"danV1.txt", "0\n0\n1\n2\n"}}, {}, "2\n1\n",
     200, "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 200 at {fit.pivotRow}.\r\n"},
    {"lsqfitv1", "PowerOutOfRange", {}, {{"danV1.txt", "1e20\n1\n1\n1\n"}}, {}, "2\n1\n",
     205, "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 205 at {fit.power}.\r\n"},
    {"lsqfitv1", "RightHandSideOutOfRange", {}, {{"danV1.txt", "1e19\n1\n1e30\n1\n"}}, {}, "2\n1\n",
     205, "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 205 at {fit.weightedTerm}.\r\n"},
    {"lsqfitv1", "ReportIsAFolder", {}, {{"danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}}, {"rezV1.txt"}, "3\n1\n",
     5, "Runtime error 005 at {fit.reportCreate}.\r\n"},
    {"lsqfitv2", "NoDataFile", {}, {}, {}, "3\n1\n",
     2, "Runtime error 002 at {fit.dataOpen}.\r\n"},
    {"lsqfitv2", "DataFileIsAFolder", {}, {}, {"danV2.txt"}, "3\n1\n",
     5, "Runtime error 005 at {fit.dataOpen}.\r\n"},
    {"lsqfitv2", "BadCountToken", {}, {{"danV2.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}}, {}, "3x\n1\n",
     106, "Vvedite kolichestvo tochek\r\nRuntime error 106 at {fit.countRead}.\r\n"},
    {"lsqfitv2", "BadDegreeToken", {}, {{"danV2.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}}, {}, "3\n1.0\n",
     106, "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 106 at {fit.degreeRead}.\r\n"},
    {"lsqfitv2", "BadTimeToken", {}, {{"danV2.txt", "0\r\n1,5\r\n2\r\n1\r\n3\r\n5\r\n"}}, {}, "3\n1\n",
     106, "Vvedite kolichestvo tochek\r\nRuntime error 106 at {fit.dataValueRead}.\r\n"},
    {"lsqfitv2", "BadValueToken", {}, {{"danV2.txt", "0\r\n1\r\n2\r\n1\r\n3,5\r\n5\r\n"}}, {}, "3\n1\n",
     106, "Vvedite kolichestvo tochek\r\nRuntime error 106 at {fit.dataValueRead}.\r\n"},
    {"lsqfitv2", "ZeroPivot", {}, {{"danV2.txt", "0\n0\n1\n2\n"}}, {}, "2\n1\n",
     200, "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 200 at {fit.pivotRow}.\r\n"},
    {"lsqfitv2", "PowerOutOfRange", {}, {{"danV2.txt", "1e20\n1\n1\n1\n"}}, {}, "2\n1\n",
     205, "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 205 at {fit.power}.\r\n"},
    {"lsqfitv2", "RightHandSideOutOfRange", {}, {{"danV2.txt", "1e19\n1\n1e30\n1\n"}}, {}, "2\n1\n",
     205, "Vvedite kolichestvo tochek\r\nVvedite stepen` polinoma\r\nRuntime error 205 at {fit.weightedTerm}.\r\n"},
    {"lsqfitv2", "ReportIsAFolder", {}, {{"danV2.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"}}, {"rezV2.txt"}, "3\n1\n",
     5, "Runtime error 005 at {fit.reportCreate}.\r\n"},
    {"curveplot", "NoDFile", {"--png", "plot.png"}, {{"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     2, "Runtime error 002 at {plot.dOpen}.\r\n"},
    {"curveplot", "NoD2File", {"--png", "plot.png"}, {{"D.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     2, "Runtime error 002 at {plot.d2Open}.\r\n"},
    {"curveplot", "NoV1File", {"--png", "plot.png"}, {{"D.txt", "0.5 1\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     2, "Runtime error 002 at {plot.v1Open}.\r\n"},
    {"curveplot", "NoV2File", {"--png", "plot.png"}, {{"D.txt", "0.5 1\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}}, {}, "",
     2, "Runtime error 002 at {plot.v2Open}.\r\n"},
    {"curveplot", "BadTimeInD", {"--png", "plot.png"}, {{"D.txt", "0,5 1\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     106, "Runtime error 106 at {plot.lineRead}.\r\n"},
    {"curveplot", "BadIntegerInD", {"--png", "plot.png"}, {{"D.txt", "0.5 1.5\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     106, "Runtime error 106 at {plot.lineRead}.\r\n"},
    {"curveplot", "BadIntegerInD2", {"--png", "plot.png"}, {{"D.txt", "0.5 1\r\n"}, {"D2.txt", "0.5 1.5\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     106, "Runtime error 106 at {plot.lineRead}.\r\n"},
    {"curveplot", "BadIntegerInV1", {"--png", "plot.png"}, {{"D.txt", "0.5 1\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1.5\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     106, "Runtime error 106 at {plot.lineRead}.\r\n"},
    {"curveplot", "BadIntegerInV2", {"--png", "plot.png"}, {{"D.txt", "0.5 1\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1.5\r\n"}}, {}, "",
     106, "Runtime error 106 at {plot.lineRead}.\r\n"},
    {"curveplot", "BadTimeInV2", {"--png", "plot.png"}, {{"D.txt", "0.5 1\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5x 1\r\n"}}, {}, "",
     106, "Runtime error 106 at {plot.lineRead}.\r\n"},
    {"curveplot_offscreen", "NoDFile", {}, {{"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     2, "Runtime error 002 at {plot.dOpen}.\r\n"},
    {"curveplot_offscreen", "NoD2File", {}, {{"D.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     2, "Runtime error 002 at {plot.d2Open}.\r\n"},
    {"curveplot_offscreen", "NoV1File", {}, {{"D.txt", "0.5 1\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     2, "Runtime error 002 at {plot.v1Open}.\r\n"},
    {"curveplot_offscreen", "NoV2File", {}, {{"D.txt", "0.5 1\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}}, {}, "",
     2, "Runtime error 002 at {plot.v2Open}.\r\n"},
    {"curveplot_offscreen", "BadTimeInD", {}, {{"D.txt", "0,5 1\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     106, "Runtime error 106 at {plot.lineRead}.\r\n"},
    {"curveplot_offscreen", "BadIntegerInD", {}, {{"D.txt", "0.5 1.5\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     106, "Runtime error 106 at {plot.lineRead}.\r\n"},
    {"curveplot_offscreen", "BadIntegerInD2", {}, {{"D.txt", "0.5 1\r\n"}, {"D2.txt", "0.5 1.5\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     106, "Runtime error 106 at {plot.lineRead}.\r\n"},
    {"curveplot_offscreen", "BadIntegerInV1", {}, {{"D.txt", "0.5 1\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1.5\r\n"}, {"V2.txt", "0.5 1\r\n"}}, {}, "",
     106, "Runtime error 106 at {plot.lineRead}.\r\n"},
    {"curveplot_offscreen", "BadIntegerInV2", {}, {{"D.txt", "0.5 1\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5 1.5\r\n"}}, {}, "",
     106, "Runtime error 106 at {plot.lineRead}.\r\n"},
    {"curveplot_offscreen", "BadTimeInV2", {}, {{"D.txt", "0.5 1\r\n"}, {"D2.txt", "0.5 1\r\n"}, {"V1.txt", "0.5 1\r\n"}, {"V2.txt", "0.5x 1\r\n"}}, {}, "",
     106, "Runtime error 106 at {plot.lineRead}.\r\n"},
};
// clang-format on

class StopLineTest : public testing::TestWithParam<StopCase> {};

// Runs once for each row: it lays out the folder, starts the program, then checks the exit code
// and the output. The files and folders must all be in place before the start, as the program may
// open them at once. Nothing is kept between rows, so they can run in any order or alone.
TEST_P(StopLineTest, WritesTheCodeAndThePlace) {
  // A reference to the row that GoogleTest holds for as long as the test runs; the strings and
  // lists in it are not copied here.
  const StopCase& stop = GetParam();
  // Made anew for each row, because rows such as NoDanFile count on a folder that holds only what
  // the row puts there. A dan.txt left by another row would turn the expected 002 into some other
  // result. It is declared before the run and so outlives it.
  ScratchDir dir;
  // An empty list writes nothing, which is the whole set-up of the NoDanFile rows.
  for (const auto& [name, bytes] : stop.files) dir.write(name, bytes);
  // This form of create_directory throws when it fails, so a folder that cannot be made fails the
  // test here, before the program starts, and not later as a puzzling difference in the output. It
  // makes one level only, so the names are plain ones without a path.
  for (const std::string& name : stop.folders) std::filesystem::create_directory(dir / name);
  // Only the input and the arguments are set below; the rest keeps its defaults. There is no
  // inChild step as in the memory tests, since these stops come from the files and the answers and
  // not from a limit on the process.
  RunOptions options;
  // All the answers are handed over in one string before the start, so the test does not wait for
  // the questions. The answers do not show in the expected output either: after "Vvedite
  // kolichestvo tochek\r\n" comes the next question or the stop line, with no "3" between them.
  options.input = stop.answers;
  // Empty for every program but curveplot, whose rows name the picture file to write.
  options.arguments = stop.arguments;
  // The rows name their files without a path, so the program has to be run on the scratch folder,
  // where they were just laid. The result holds the exit code, the standard output and the
  // standard error of the finished run, and the checks below read nothing else.
  const RunResult result =
      testsupport::runProgram(testsupport::programPath(stop.program), dir.path(), options);
  // EXPECT and not ASSERT, so that a wrong code does not hide the output check below; the two
  // together show whether the run stopped with another fault or did not stop at all. Standard
  // error is not compared in these tests, but it is printed when the code is wrong, as it may hold
  // the reason.
  EXPECT_EQ(result.exitCode, stop.exitCode) << result.errors;
  // curveplot_offscreen stands in for curveplot, its places too.
  const std::string program =
      std::string(stop.program) == "curveplot_offscreen" ? "curveplot" : stop.program;
  // The markers are filled in only now, for the program chosen above, so the table holds names and
  // not numbers. For vibheun2 NoDanFile, "{sim.danOpen}" gives way to that program's place, while
  // "Runtime error 002 at " before it and ".\r\n" after it are compared as they stand. A character
  // more or less anywhere in the output, a question included, fails the row.
  EXPECT_EQ(result.output, testsupport::withStopPlaces(program, stop.output));
}

// Makes one test of each row in kStops; a new row needs no other change in this file. The table
// has to stay above this statement: its strings are built when the program starts, in the order of
// the definitions in the file, and ValuesIn reads them at that point.
INSTANTIATE_TEST_SUITE_P(Programs, StopLineTest, testing::ValuesIn(kStops),
                         [](const testing::TestParamInfo<StopCase>& info) {
                           // GoogleTest wants each name to be unique within the suite, and the
                           // same case names come back under several programs, so the program goes
                           // in front: lsqfitv1_ZeroPivot and lsqfitv2_ZeroPivot. The full name,
                           // of use in a test filter, is then
                           // Programs/StopLineTest.WritesTheCodeAndThePlace/lsqfitv1_ZeroPivot.
                           // The std::string around the first part is needed because + cannot join
                           // two C strings.
                           return std::string(info.param.program) + "_" + info.param.name;
                         });

}  // namespace
