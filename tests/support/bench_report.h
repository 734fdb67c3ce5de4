// SPDX-License-Identifier: MIT
// The figures of the benchmarks, printed alike: numbers with four significant digits, one line a
// figure with its label first, beside a figure that has a goal the goal and whether the figure
// meets it, a verdict at the end; and tables for the figures of several inputs side by side.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Four significant digits in fixed point ("0.004012", "21.10", "48312"); a whole number without
// decimals.
std::string Number(double value);

// The line of one figure: "  label   value unit".
void PrintFigure(std::string_view label, double value, std::string_view unit);

// What a figure should be: at most or at least a limit, and, within it, what it should come near.
struct Goal {
  enum class Bound { kAtMost, kAtLeast };
  Bound bound;
  double limit;
  std::optional<double> aim;
};
Goal AtMost(double limit, std::optional<double> aim = std::nullopt);
Goal AtLeast(double limit);

// The goals of one run of a benchmark, counted as they are checked.
class Goals {
 public:
  // Prints the figure's line with its goal and "met", "met, short of the aim" or "MISSED";
  // whether the goal is met.
  bool Check(std::string_view label, double value, std::string_view unit, const Goal& goal);
  bool met() const { return missed_ == 0; }
  // "all goals met" or "some goals missed".
  void PrintVerdict() const;

 private:
  int missed_ = 0;
};

// A table of figures, one row an input: the first column left-aligned, the others right-aligned,
// each as wide as its heading or the width given, whichever is more.
class Table {
 public:
  struct Column {
    std::string heading;
    size_t width;
  };
  explicit Table(std::vector<Column> columns) : columns_(std::move(columns)) {}
  void PrintHeadings() const;
  // A row of cells, most of them made by Number.
  void PrintRow(const std::vector<std::string>& cells) const;

 private:
  std::vector<Column> columns_;
};

}  // namespace testsupport
