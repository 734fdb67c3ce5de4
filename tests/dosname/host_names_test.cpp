// The DOS names of host entries: stand-ins for what code page 437 cannot spell or a DOS name
// cannot hold, and the way back to the very host entry.
#include "dosname/host_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace dosname {
namespace {

// Makes names readable in failure messages. Bytes outside printable ASCII become \xNN, so an
// escape sequence in a test name is shown as text and does not act on the terminal. A backslash is
// copied as it is.
std::string Shown(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    // Without the cast, a byte such as FFh could be negative and would be printed with extra F
    // digits that do not fit the buffer.
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

// The host name is UTF-8, or raw bytes where it is not valid, and the DOS name is in code page
// 437.
struct NameCase {
  const char* what;
  std::string host;
  std::string dos;
};

const NameCase kNames[] = {
    {.what = "plain", .host = "PROG.EXE", .dos = "PROG.EXE"},
    {.what = "code page letters", .host = "caf\xC3\xA9.exe", .dos = "caf\x82.exe"},
    {.what = "braces alone", .host = "a{b}.exe", .dos = "a{b}.exe"},
    {.what = "blank", .host = "my game.exe", .dos = "my{20}game.exe"},
    {.what = "blank beside a stand-in", .host = "a \xE2\x98\xBA.exe", .dos = "a{20E298BA}.exe"},
    {.what = "smiley 01h", .host = "\xE2\x98\xBA.exe", .dos = "{E298BA}.exe"},
    {.what = "line feed glyph 0Ah", .host = "B\xE2\x97\x99.EXE", .dos = "B{E29799}.EXE"},
    {.what = "note 0Dh", .host = "\xE2\x99\xAA.exe", .dos = "{E299AA}.exe"},
    {.what = "bullet 07h", .host = "\xE2\x80\xA2.exe", .dos = "{E280A2}.exe"},
    {.what = "arrow 1Bh (escape)", .host = "Y\xE2\x86\x90[2J.EXE", .dos = "Y{E28690}[2J.EXE"},
    {.what = "title sequence",
     .host = "X\xE2\x86\x90]2;PWNED\xE2\x80\xA2.EXE",
     .dos = "X{E28690}]2;PWNED{E280A2}.EXE"},
    {.what = "house 7Fh", .host = "\xE2\x8C\x82.exe", .dos = "{E28C82}.exe"},
    {.what = "raw escape byte", .host = "\x1B[2J.exe", .dos = "{1B}[2J.exe"},
    {.what = "raw delete byte", .host = "\x7F.exe", .dos = "{7F}.exe"},
    {.what = "CJK", .host = "\xE6\x97\xA5\xE6\x9C\xAC.exe", .dos = "{E697A5E69CAC}.exe"},
    {.what = "decomposed accent", .host = "cafe\xCC\x81.exe", .dos = "cafe{CC81}.exe"},
    {.what = "euro sign", .host = "\xE2\x82\xAC.eur", .dos = "{E282AC}.eur"},
    {.what = "invalid UTF-8", .host = "\xFF\xFE.exe", .dos = "{FFFE}.exe"},
    {.what = "cut UTF-8", .host = "\xE6\x97.exe", .dos = "{E697}.exe"},
    {.what = "question mark", .host = "what?.exe", .dos = "what{3F}.exe"},
    {.what = "star", .host = "star*.exe", .dos = "star{2A}.exe"},
    {.what = "backslash", .host = "back\\slash.exe", .dos = "back{5C}slash.exe"},
    {.what = "colon", .host = "a:b.exe", .dos = "a{3A}b.exe"},
    {.what = "brace that reads as a stand-in", .host = "{E697A5}.exe", .dos = "{7B}E697A5}.exe"},
    {.what = "brace before a non-stand-in", .host = "{41}.exe", .dos = "{41}.exe"},
    {.what = "brace after a stand-in", .host = "\xE2\x98\xBA{FF}", .dos = "{E298BA7B}FF}"},
    {.what = "stand-in before a closing brace", .host = "\xE2\x98\xBA}", .dos = "{E298BA}}"},
};

// For each name it checks the spelling, the way back, that no two host names share a DOS name, and
// that no forbidden byte is left.
TEST(DosNames, StandInsForWhatADosNameCannotHold) {
  std::set<std::string> seen;
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(std::string(c.what) + ": host name \"" + Shown(c.host) + "\"");
    // The name goes through both directions: caf, C3h, A9h becomes caf, 82h, and HostName has to
    // restore the two UTF-8 bytes.
    std::string dos = DosName(c.host);
    EXPECT_EQ(Shown(dos), Shown(c.dos));
    EXPECT_EQ(Shown(HostName(dos)), Shown(c.host)) << "the way back";
    // insert reports false for a value already in the set, which would mean that one DOS name
    // leads to two host entries.
    EXPECT_TRUE(seen.insert(dos).second) << "two host names with one DOS name";
    for (char b : dos) {
      auto byte = static_cast<unsigned char>(b);
      // Controls and the blank, 7Fh, the wildcards, the path separator and the drive colon would
      // change how DOS or a command line reads the name.
      EXPECT_FALSE(byte <= 0x20 || byte == 0x7F || b == '?' || b == '*' || b == '\\' || b == ':')
          << "byte " << int{byte} << " in \"" << Shown(dos) << "\"";
    }
  }
}

// Checks that kLongestDosName leaves room for the names that grow most, and that they still come
// back unchanged.
TEST(DosNames, LongestHostNamesFit) {
  std::string alternating;
  // Alternating bytes grow more than a solid run. FFh and 'a' become {FF}a, five bytes for two,
  // while a run costs two digits for each byte and only one pair of braces.
  for (size_t i = 0; i < kLongestHostName; ++i) alternating += i % 2 == 0 ? '\xFF' : 'a';
  std::string braces;
  while (braces.size() + 4 <= kLongestHostName) braces += "{FF}";
  for (const std::string& host : {std::string(kLongestHostName, '\x01'),
                                  std::string(kLongestHostName, '\xFF'), alternating, braces}) {
    std::string dos = DosName(host);
    EXPECT_LE(dos.size(), kLongestDosName) << Shown(dos);
    EXPECT_EQ(HostName(dos), host);
  }
}

TEST(DosNames, WhatOtherDosNamesSpell) {
  const struct {
    std::string dos, host;
  } cases[] = {
      {.dos = "PR\x90.EXE", .host = "PR\xC3\x89.EXE"},      // PRÉ.EXE
      {.dos = "{e697a5}.EXE", .host = "\xE6\x97\xA5.EXE"},  // hex digits in either case
      {.dos = "{C3A9}", .host = "\xC3\xA9"},                // é by its bytes
      {.dos = "{2F}x", .host = "{2F}x"},                    // never a separator
      {.dos = "{00}x", .host = "{00}x"},                    // never the end of the name
      {.dos = "{2E2E}", .host = "{2E2E}"},                  // nor ".."
      {.dos = "{E}", .host = "{E}"},
      {.dos = "{}", .host = "{}"},
      {.dos = "{E6", .host = "{E6"},
      {.dos = "{E6G7}", .host = "{E6G7}"},
  };
  // Only one direction is checked, because several DOS names can lead to one host name: é is
  // reached by 82h as well as by {C3A9}.
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(HostName(c.dos)), Shown(c.host)) << "DOS name \"" << Shown(c.dos) << "\"";
  }
}

TEST(DosTexts, CommandLineArgumentsKeepTheirAsciiMeaningAndStayOneWord) {
  const struct {
    std::string host, dos;
  } cases[] = {
      {.host = "*.EXE", .dos = "*.EXE"},
      {.host = "C:\\GAMES\\?.EXE", .dos = "C:\\GAMES\\?.EXE"},
      {.host = "/U", .dos = "/U"},
      {.host = "{E6}", .dos = "{E6}"},
      {.host = "PR\xC3\x89", .dos = "PR\x90"},
      {.host = "\xE6\x97\xA5\xE6\x9C\xAC", .dos = "{E697A5E69CAC}"},
      {.host = "\xE2\x98\xBA", .dos = "{E298BA}"},  // its form would be a control
      {.host = "\xFF*", .dos = "{FF}*"},
      {.host = "my games/keen 4.EXE", .dos = "my{20}games/keen{20}4.EXE"},  // one word
      {.host = "tab\tx.exe", .dos = "tab{09}x.exe"},                        // as DosName
      {.host = "esc\x1b[2J", .dos = "esc{1B}[2J"},
  };
  for (const auto& c : cases) {
    // Both sides pass through Shown, so a mismatch in a control or accented byte can be read in
    // the message.
    EXPECT_EQ(Shown(DosText(c.host)), Shown(c.dos)) << "argument \"" << Shown(c.host) << "\"";
  }
}

}  // namespace
}  // namespace dosname
