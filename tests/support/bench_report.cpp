// SPDX-License-Identifier: MIT
#include "tests/support/bench_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace testsupport {

namespace {

constexpr int kSignificantDigits = 4;
// Whole numbers up to this are written without decimals and without an exponent.
constexpr double kLargestWhole = 1e15;
constexpr int kLabelWidth = 44;
constexpr int kValueWidth = 10;
constexpr int kUnitWidth = 5;
constexpr std::string_view kColumnGap = "  ";

std::string Printed(const char* format, auto... values) {
  // The first call only measures; the second writes, with one byte more for the terminator, which
  // lands on the string's own. A formatting error gives a negative length and so an empty text.
  const int length = std::snprintf(nullptr, 0, format, values...);
  std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
  std::snprintf(text.data(), text.size() + 1, format, values...);
  return text;
}

// "  label   value unit", the unit padded when `padded`, so that what follows lines up.
std::string FigureLine(std::string_view label, double value, std::string_view unit, bool padded) {
  // A string_view need not end in a null, so its length is passed as the precision. A label longer
  // than its column is not cut; it pushes the value to the right.
  std::string line = Printed("  %-*.*s %*s %-*.*s", kLabelWidth, static_cast<int>(label.size()),
                             label.data(), kValueWidth, Number(value).c_str(),
                             padded ? kUnitWidth : 0, static_cast<int>(unit.size()), unit.data());
  // An empty unit would leave the blank before it at the end of the line.
  if (!padded) line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

bool Within(Goal::Bound bound, double limit, double value) {
  // The limit itself is within the bound; a NaN is within neither kind, so it counts as missed.
  return bound == Goal::Bound::kAtMost ? value <= limit : value >= limit;
}

// A goal as its limits were written: "goal at most 1.5 (aim 1.2)".
std::string GoalText(const Goal& goal) {
  std::string text = goal.bound == Goal::Bound::kAtMost ? "goal at most " : "goal at least ";
  text += Printed("%g", goal.limit);
  if (goal.aim) text += Printed(" (aim %g)", *goal.aim);
  return text;
}

}  // namespace

std::string Number(double value) {
  if (!std::isfinite(value)) return Printed("%g", value);
  // Zero has to leave here, since its logarithm below is minus infinity, which has no int value.
  if (value == std::trunc(value) && std::fabs(value) < kLargestWhole) return Printed("%.0f", value);
  // The power of ten of the first digit: 21.1 gives 1 and so two decimals, "21.10"; 0.004012 gives
  // -3 and six decimals; 48312.4 gives 4, held at no decimals.
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
  return Printed("%.*f", std::max(0, kSignificantDigits - 1 - magnitude), value);
}

void PrintFigure(std::string_view label, double value, std::string_view unit) {
  std::printf("%s\n", FigureLine(label, value, unit, false).c_str());
}

Goal AtMost(double limit, std::optional<double> aim) {
  return Goal{Goal::Bound::kAtMost, limit, aim};
}

Goal AtLeast(double limit) {
  return Goal{Goal::Bound::kAtLeast, limit, std::nullopt};
}

bool Goals::Check(std::string_view label, double value, std::string_view unit, const Goal& goal) {
  const bool met = Within(goal.bound, goal.limit, value);
  // The aim is tested in the same direction as the limit. With AtMost(1.5, 1.2), 1.3 is met but
  // short of the aim, and 1.6 is missed; only the limit decides the count and the result.
  const bool near_aim = !goal.aim || Within(goal.bound, *goal.aim, value);
  const char* verdict = !met ? "MISSED" : near_aim ? "met" : "met, short of the aim";
  std::printf("%s  %s: %s\n", FigureLine(label, value, unit, true).c_str(), GoalText(goal).c_str(),
              verdict);
  if (!met) ++missed_;
  return met;
}

void Goals::PrintVerdict() const {
  std::printf(met() ? "all goals met\n" : "some goals missed\n");
}

void Table::PrintHeadings() const {
  std::vector<std::string> headings;
  for (const Column& column : columns_) headings.push_back(column.heading);
  PrintRow(headings);
}

void Table::PrintRow(const std::vector<std::string>& cells) const {
  std::string line;
  // Cells beyond the last column are dropped, and a short row simply ends early.
  for (size_t i = 0; i < cells.size() && i < columns_.size(); ++i) {
    const size_t width = std::max(columns_[i].width, columns_[i].heading.size());
    // The sizes are unsigned, so a cell wider than its column must get no padding here rather than
    // a wrapped, huge count.
    const size_t pad = width > cells[i].size() ? width - cells[i].size() : 0;
    if (i > 0) line += kColumnGap;
    line += i == 0 ? cells[i] + std::string(pad, ' ') : std::string(pad, ' ') + cells[i];
  }
  line.erase(line.find_last_not_of(' ') + 1);
  std::printf("%s\n", line.c_str());
}

}  // namespace testsupport
