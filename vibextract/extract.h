// The rules of vibextract that do not touch files: the fields of a table line, numbers
// as exact decimals, the integer of a value times a scale, and the rows that are taken.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numtext/real6.h"

namespace vibextract {

// A result table's columns, in the order of its lines.
inline constexpr int kColumns = 5;
inline constexpr std::array<std::string_view, kColumns> kColumnNames = {"t", "y1", "y2", "V1",
                                                                        "V2"};

// The widest field a result table holds: a sign, the 39 digits of the largest real, the
// point and 3 decimals.
inline constexpr std::size_t kFieldCapacity = 44;

// The fields of one table line. Every field is an optional '-', digits, a point and
// exactly 3 decimals; blanks may stand before a field, and a field wider than its width
// runs into the next one with no blank between them ("1.748-706.886 753.2513056.835").
// The line is a table row when all five fields are found and nothing but blanks is left.
struct SplitRow {
  std::array<std::string_view, kColumns> fields;
  int count = 0;          // fields found, in column order
  std::string_view rest;  // what follows them, from its first character above a blank
};
SplitRow splitRow(std::string_view line);

// The longest line of a result table: five fields of kFieldCapacity characters with
// their blanks fit well within it. No more of a line is kept, and a longer one is no
// table line.
inline constexpr std::size_t kLongestTableLine = 1024;
std::string tooLongALine();

// The real of a number token, as numtext reads it. A field of a table (an optional '-',
// digits, a point and 3 decimals) whose digits would overflow while they are gathered
// (1.7e35 and more) is read from its significant digits and their exponent instead
// ("3e35"), so every value a run writes is read. Empty when the token is no number or
// out of range.
std::optional<numtext::Real6> realOfToken(std::string_view token);

// Whether a line is the header of a result table: the words t y1 y2 V1 V2.
bool isTableHeader(std::string_view line);

// A decimal number exactly: (-1)^negative * digits * 10^exponent, with digits below 10^19.
struct ExactDecimal {
  bool negative = false;
  std::uint64_t digits = 0;
  int exponent = 0;
};

// The exact decimal of a real token that numtext reads without a fault (the caller checks
// that first). Empty when it has more than 19 significant digits.
std::optional<ExactDecimal> exactDecimal(std::string_view token);

// value * numerator / denominator, rounded to the nearest integer, half away from zero,
// on the exact decimals. Empty when the result lies outside the 32-bit range of the plot
// files' integers. The denominator must not be zero.
std::optional<std::int32_t> scaledInteger(ExactDecimal value, ExactDecimal numerator,
                                          ExactDecimal denominator);

// Row of point k (k = 1..count) when `count` of `rows` rows are taken evenly:
// 1 + round((k - 1)(rows - 1) / (count - 1)), half up, so the first and the last row are
// always taken. With count >= rows every row is taken once: point k is row k.
std::int32_t pickedRow(std::int32_t k, std::int32_t rows, std::int32_t count);

// The six outputs, in the order they are written: curveplot's four plot files and the
// two fits' data files.
enum Output { dOutput, d2Output, v1Output, v2Output, danV1Output, danV2Output, outputCount };
inline constexpr std::array<std::string_view, outputCount> kOutputNames = {
    "D.txt", "D2.txt", "V1.txt", "V2.txt", "danV1.txt", "danV2.txt"};

}  // namespace vibextract
