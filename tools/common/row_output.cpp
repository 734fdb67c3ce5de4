// SPDX-License-Identifier: MIT
#include "tools/common/row_output.h"

#include <iostream>
#include <string>

#include "dosname/path_text.h"

namespace tools {

class EscapedRows::Buffer : public std::streambuf {
 public:
  explicit Buffer(std::streambuf* target) : target_(target) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (traits_type::to_char_type(c) == '\n') {
      Send();
      if (traits_type::eq_int_type(target_->sputc('\n'), traits_type::eof())) failed_ = true;
    } else {
      line_ += traits_type::to_char_type(c);
    }
    return failed_ ? traits_type::eof() : c;
  }

  // A write that the target did not take, now or before, fails the flush: the stream then
  // reports that its rows were not all written.
  int sync() override {
    Send();
    if (target_->pubsync() != 0) failed_ = true;
    return failed_ ? -1 : 0;
  }

 private:
  void Send() {
    std::string shown;
    dosname::AppendPathText(shown, line_, dosname::PathForm::kNotice);
    const auto size = static_cast<std::streamsize>(shown.size());
    if (target_->sputn(shown.data(), size) != size) failed_ = true;
    line_.clear();
  }

  std::streambuf* target_;
  std::string line_;
  bool failed_ = false;
};

EscapedRows::EscapedRows()
    : buffer_(std::make_unique<Buffer>(std::cout.rdbuf())), previous_(std::cout.rdbuf()) {
  std::cout.rdbuf(buffer_.get());
}

EscapedRows::~EscapedRows() {
  std::cout.flush();
  std::cout.rdbuf(previous_);
}

}  // namespace tools
