// pakscan(1) against the program: the version in its footer is the one --version gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lister_fixture.h"

namespace listertest {
namespace {

// The quoted fields of the page's .TH line: title date, source, manual.
std::vector<std::string> TitleFields(const std::string& page) {
  const size_t start = page.find(".TH ");
  const std::string line = page.substr(start, page.find('\n', start) - start);
  std::vector<std::string> fields;
  for (size_t open = line.find('"'); open != std::string::npos;) {
    const size_t close = line.find('"', open + 1);
    fields.push_back(line.substr(open + 1, close - open - 1));
    open = line.find('"', close + 1);
  }
  return fields;
}

class ManualPageTest : public ListerTest {};

TEST_F(ManualPageTest, FooterHasTheVersionOfTheProgram) {
  ProgramRun version = RunProgram({"--version"}, "", {}, false);
  ASSERT_EQ(version.code, 0);
  ASSERT_TRUE(version.out.starts_with("pakscan ") && version.out.ends_with("\n")) << version.out;
  const std::string number = version.out.substr(8, version.out.size() - 9);
  const std::vector<std::string> fields = TitleFields(ReadFile(PAKSCAN_MANUAL));
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1], "packdesk " + number);
}

}  // namespace
}  // namespace listertest
