// SPDX-License-Identifier: MIT
// The README's table of kinds against the programs: for each fixture, what `file -b` says and
// what pakscan's host scan says, as the table between its two marker lines has them. When they
// differ, the test prints the table as it should be.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lister_fixture.h"
#include "tests/formats/format_fixtures.h"

namespace pakscan {
namespace {

constexpr std::string_view kTableStart =
    "<!-- kinds: made by tests/lister/readme_table_test.cpp from its fixtures -->\n";
constexpr std::string_view kTableEnd = "<!-- end of kinds -->\n";
constexpr std::string_view kTableHeading =
    "| the file | `file -b` says | `pakscan --recursive` says |\n"
    "|---|---|---|\n";

// What `file -b` says of the file in `dir`, without the line end.
std::string FileSays(const std::filesystem::path& dir, const std::string& name) {
  const std::string command = "cd '" + dir.string() + "' && file -b '" + name + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "(file did not run)";
  std::string said;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
  pclose(pipe);
  while (!said.empty() && said.back() == '\n') said.pop_back();
  return said;
}

// The text between the markers of the README.
std::string TableInReadme() {
  const std::string readme = test::ReadFile(PAKSCAN_README);
  const size_t start = readme.find(kTableStart);
  const size_t end = readme.find(kTableEnd);
  if (start == std::string::npos || end == std::string::npos || end < start) return {};
  return readme.substr(start + kTableStart.size(), end - start - kTableStart.size());
}

class ReadmeTableTest : public test::ListerTest {};

TEST_F(ReadmeTableTest, TableSaysWhatTheProgramsSay) {
  const std::vector<formats::test::NamedFixture> fixtures = formats::test::KindFixtures();
  std::vector<std::string> args = {"--recursive"};
  for (const formats::test::NamedFixture& f : fixtures) {
    MakeFile(f.name, std::string(f.bytes.begin(), f.bytes.end()));
    args.push_back(f.name);
  }
  const test::ProgramRun scan = RunProgram(args, "", {}, false);
  ASSERT_EQ(scan.code, 0) << scan.err;
  std::string table(kTableHeading);
  size_t at = 0;
  for (const formats::test::NamedFixture& f : fixtures) {
    const size_t end = scan.out.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "no record of " << f.name;
    const std::string record = scan.out.substr(at, end - at);
    at = end + 1;
    const std::string prefix = f.name + ": ";
    ASSERT_TRUE(record.starts_with(prefix)) << record;
    table += "| " + f.what + " | " + FileSays(dir, f.name) + " | `" + record.substr(prefix.size()) +
             "` |\n";
  }
  EXPECT_EQ(TableInReadme(), table) << "README.md should have, between its marker lines:\n"
                                    << table;
}

}  // namespace
}  // namespace pakscan
