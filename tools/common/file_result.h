// SPDX-License-Identifier: MIT
// The outcome of a file step of the host-side DOS tools: success, with a value where the step
// gives one, or what failed and the system's error number. Every file step of the tools reports
// this way; the tools turn a failure into a row of their own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tools {

struct FileError {
  std::string what;  // the step and its file: "cannot write /srv/dos/.dostool.Ab12Cd"
  int error = 0;     // errno, 0 when the system reported nothing

  // `what`, followed by the system's text for `error` when there is one.
  std::string Text() const;
};

// A FileError for `step` on `file` ("cannot write", path), with the errno that the last system
// call left; errno is taken before anything else can change it.
FileError SystemError(std::string_view step, const std::filesystem::path& file);

class [[nodiscard]] FileStatus {
 public:
  FileStatus() = default;
  FileStatus(FileError error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  const FileError& error() const { return *error_; }

 private:
  std::optional<FileError> error_;
};

template <typename T>
class [[nodiscard]] FileResult {
 public:
  FileResult(T value) : outcome_(std::move(value)) {}
  FileResult(FileError error) : outcome_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(outcome_); }
  const T& value() const { return std::get<T>(outcome_); }
  T& value() { return std::get<T>(outcome_); }
  const FileError& error() const { return std::get<FileError>(outcome_); }

 private:
  std::variant<T, FileError> outcome_;
};

}  // namespace tools
