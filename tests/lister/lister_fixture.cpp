#include "lister_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lister/pakscan.h"
#include "pc/program.h"

namespace fs = std::filesystem;

namespace listertest {

ListerTest::ListerTest() {
  previous_ = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "lister_test.XXXXXX").string();
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  dir = fs::canonical(pattern);
  fs::current_path(dir);
}

ListerTest::~ListerTest() {
  fs::current_path(previous_);
  std::error_code ignored;
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(dir, ignored);
}

void ListerTest::MakeFile(const fs::path& name, const std::string& bytes) {
  fs::path path = dir / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void ListerTest::MakeExe(const fs::path& name, const std::string& mark28) {
  std::string bytes(64, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes.replace(28, mark28.size(), mark28);
  bytes.resize(64, '\0');
  MakeFile(name, bytes);
}

MachineRun ListerTest::RunIn(const std::string& tail, int out_fd,
                             void (*prepare)(pc::Machine&, pc::VirtualHost&)) {
  pc::VirtualHost host;
  if (out_fd >= 0) host.standard_handles[1] = out_fd;
  pc::Machine machine(host);
  machine.command_tail = tail;
  if (prepare) prepare(machine, host);
  MachineRun run;
  run.code = pc::RunOn(machine, &PakscanMain);
  run.console = host.console;
  run.notices = host.notices;
  run.bells = host.bells;
  run.console_clears = host.console_clears;
  run.taken_over = host.taken_over;
  run.ports = machine.ports();
  return run;
}

ProgramRun ListerTest::RunProgram(const std::vector<std::string>& args, const std::string& out_path,
                                  const fs::path& cwd) {
  std::string out = out_path.empty() ? (dir / "..stdout").string() : out_path;
  std::string err = (dir / "..stderr").string();
  std::vector<std::string> argv = {PAKSCAN_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  fs::path where = cwd.empty() ? dir : cwd;
  ProgramRun run;
  pid_t pid = fork();
  if (pid == 0) {
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in_fd = open("/dev/null", O_RDONLY);
    if (out_fd < 0 || err_fd < 0 || in_fd < 0 || chdir(where.c_str()) != 0) _exit(127);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.code = WEXITSTATUS(status);
  }
  if (out_path.empty() || fs::is_regular_file(out)) run.out = ReadFile(out);
  run.err = ReadFile(err);
  fs::remove(dir / "..stdout");
  fs::remove(dir / "..stderr");
  return run;
}

std::string Box(const std::string& text) {
  std::string line(text.size() + 2, '\xC4');
  return "\xDA" + line + "\xBF\r\n\xB3 " + text + " \xB3\r\n\xC0" + line + "\xD9\r\n";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace listertest
