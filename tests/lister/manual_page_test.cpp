// SPDX-License-Identifier: MIT
// pakscan(1) against the program: the version in its footer is the one --version gives; every
// kind and flag the records can hold, and the fields in the records' order, are described.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/identity.h"
#include "lister/scan_record.h"
#include "lister_fixture.h"

namespace pakscan {
namespace {

using test::ReadFile;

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

class ManualPageTest : public test::ListerTest {};

TEST_F(ManualPageTest, FooterHasTheVersionOfTheProgram) {
  test::ProgramRun version = RunProgram({"--version"}, "", {}, false);
  ASSERT_EQ(version.code, 0);
  ASSERT_TRUE(version.out.starts_with("pakscan ") && version.out.ends_with("\n")) << version.out;
  const std::string number = version.out.substr(8, version.out.size() - 9);
  const std::vector<std::string> fields = TitleFields(ReadFile(PAKSCAN_MANUAL));
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1], "packdesk " + number);
}

// The text of a section (".SS NAME") up to the next section.
std::string Section(const std::string& page, const std::string& name) {
  const size_t start = page.find(".SS " + name + "\n");
  if (start == std::string::npos) return {};
  const size_t end = page.find("\n.S", start + 1);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The words of the tag lines (the line after each ".TP") of a section, without the markup:
// ".BR ne \", \" pe" gives "ne" and "pe".
std::set<std::string> TaggedWords(const std::string& section) {
  std::set<std::string> words;
  for (size_t at = section.find("\n.TP\n"); at != std::string::npos;
       at = section.find("\n.TP\n", at + 1)) {
    const size_t start = at + 5;
    std::string line = section.substr(start, section.find('\n', start) - start);
    if (line.starts_with(".")) line.erase(0, line.find(' ') + 1);
    for (char& c : line) {
      if (c == '"' || c == ',') c = ' ';
    }
    std::istringstream split(line);
    for (std::string word; split >> word;) words.insert(word);
  }
  return words;
}

TEST(ManualPage, DescribesEveryKindFlagAndField) {
  const std::string page = ReadFile(PAKSCAN_MANUAL);
  const std::set<std::string> tagged = TaggedWords(Section(page, "Kinds"));
  for (int k = 0; k <= static_cast<int>(formats::Kind::kNotMz); ++k) {
    const std::string name(formats::KindName(static_cast<formats::Kind>(k)));
    EXPECT_TRUE(tagged.contains(name)) << name;
  }
  for (const formats::Flag flag : formats::kAllFlags) {
    EXPECT_TRUE(tagged.contains(std::string(formats::FlagName(flag)))) << formats::FlagName(flag);
  }
  // The heading row's fields, in its order: ".BR path \", \" kind \", \" ... overlay ,".
  std::string heading(RecordHeading({.format = RecordFormat::kTsv}));
  heading.pop_back();
  std::string listed = ".BR ";
  for (size_t tab; (tab = heading.find('\t')) != std::string::npos; heading.erase(0, tab + 1)) {
    listed += heading.substr(0, tab) + " \", \" ";
  }
  listed += heading + " ,";
  EXPECT_NE(Section(page, "Records").find(listed), std::string::npos) << listed;
}

}  // namespace
}  // namespace pakscan
