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
      target_->sputc('\n');
    } else {
      line_ += traits_type::to_char_type(c);
    }
    return c;
  }

  int sync() override {
    Send();
    return target_->pubsync();
  }

 private:
  void Send() {
    std::string shown;
    dosname::AppendPathText(shown, line_, dosname::PathForm::kNotice);
    target_->sputn(shown.data(), static_cast<std::streamsize>(shown.size()));
    line_.clear();
  }

  std::streambuf* target_;
  std::string line_;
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
