// SPDX-License-Identifier: MIT
#include "session.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {
constexpr size_t kSignatureOffset = 0x1C;  // EXE header: first word behind the fixed fields
constexpr size_t kSignatureLength = 4;
}  // namespace

std::time_t TestStamp() {
  return LocalTime(2023, 3, 4, 12, 34, 56);
}

std::vector<std::string> InstalledPrograms() {
  std::vector<std::string> programs;
  std::istringstream names(PACKDESK_PROGRAMS);
  // Extraction with >> splits the list at any run of whitespace, so a program name cannot contain
  // a space.
  for (std::string name; names >> name;) programs.push_back(name);
  return programs;
}

std::string Signature(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  // A file under 32 bytes (0x1C + 4) gives an empty string, as does one that cannot be opened,
  // since nothing is then read.
  return bytes.size() < kSignatureOffset + kSignatureLength
             ? std::string()
             : bytes.substr(kSignatureOffset, kSignatureLength);
}

// env_ is built from bin_, so bin_ must stay declared before env_ in the class.
Session::Session() : bin_(InstalledBin()), env_(UserEnvironment(bin_)) {}

void Session::Start(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{bin_ + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  StartCommand(argv);
}

void Session::StartCommand(const std::vector<std::string>& argv) {
  // Await, Finish and ExpectClosed dereference term_, so a start must come first. A second start
  // destroys the earlier terminal, and references to it dangle.
  term_ = std::make_unique<Terminal>();
  term_->Start(argv, work_.path(), env_);
}

::testing::AssertionResult Session::Await(const std::string& text,
                                          std::chrono::milliseconds timeout) {
  if (term_->WaitFor(text, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "\"" << text << "\" did not appear within " << timeout.count() << " ms; the screen:\n"
         << term_->Screen();
}

int Session::Finish(std::chrono::milliseconds timeout) {
  return term_->WaitExit(timeout);
}

int Session::RunPackdesk(const std::vector<std::string>& args) {
  std::vector<std::string> argv{bin_ + "/packdesk"};
  argv.insert(argv.end(), args.begin(), args.end());
  // A local terminal leaves term_ and its screen untouched, while work_ is shared, so the files
  // made here remain for the next start.
  Terminal terminal;
  terminal.Start(argv, work_.path(), env_);
  return terminal.WaitExit(std::chrono::seconds(30));
}

void Session::ExpectClosed() {
  const Terminal& t = *term_;
  EXPECT_EQ(t.Row(25), "") << t.Screen();
  // The text comparison does not cover colour, so it is sampled at both edges and near the middle.
  EXPECT_TRUE(HasAttribute(t, 25, 1, kPlainColor));
  EXPECT_TRUE(HasAttribute(t, 25, 40, kPlainColor));
  EXPECT_TRUE(HasAttribute(t, 25, 80, kPlainColor));
  EXPECT_EQ(t.ShownCursorRow(), 24) << t.Screen();
  EXPECT_EQ(t.ShownCursorColumn(), 1);
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_EQ(t.CursorRow(), 25);
  EXPECT_EQ(t.CursorColumn(), 1);
}

void Session::OnlyOnPath(const std::vector<std::string>& programs) {
  const std::filesystem::path dir = tools_.File("some-tools");
  std::filesystem::create_directories(dir);
  for (const std::string& program : programs) {
    std::filesystem::create_symlink(bin_ + "/" + program, dir / program);
  }
  // This replaces the whole path, dropping any earlier ScriptOnPath entry, so call this method
  // first.
  env_["PATH"] = dir.string() + ":/usr/bin:/bin";
}

void Session::ScriptOnPath(const std::string& name, const std::string& body) {
  const std::string script = "scripts/" + name;
  tools_.Write(script, body);
  // Without the execute bit the shell's path search could not run the script.
  std::filesystem::permissions(tools_.File(script), std::filesystem::perms::owner_all);
  // Going in front lets the script shadow an installed program; after OnlyOnPath the order is
  // scripts, some-tools, /usr/bin, /bin.
  env_["PATH"] = tools_.File("scripts") + ":" + env_["PATH"];
}

}  // namespace e2e
