// Helpers for the tool tests.
#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace toolstest {

Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::string ReadText(const std::filesystem::path& path) {
  const Bytes data = ReadBytes(path);
  return std::string(data.begin(), data.end());
}

std::vector<std::string> ListDir(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

uint16_t Word(const Bytes& data, size_t at) {
  return static_cast<uint16_t>(data.at(at) | (data.at(at + 1) << 8));
}

}  // namespace

LoadedExe LoadExe(const Bytes& file) {
  LoadedExe exe;
  const uint32_t pages = Word(file, 4);
  const uint32_t last = Word(file, 2);
  const uint32_t end = pages * 512 - (last != 0 ? 512 - last : 0);
  const uint32_t start = Word(file, 8) * 16u;
  exe.image.assign(file.begin() + start, file.begin() + end);
  exe.image.resize((exe.image.size() + 15) / 16 * 16, 0);
  const uint32_t count = Word(file, 6);
  const uint32_t table = Word(file, 0x18);
  for (uint32_t i = 0; i < count; ++i) {
    exe.fixups.push_back(Word(file, table + 4 * i + 2) * 16u + Word(file, table + 4 * i));
  }
  std::sort(exe.fixups.begin(), exe.fixups.end());
  exe.min_alloc = Word(file, 0x0A);
  exe.max_alloc = Word(file, 0x0C);
  exe.ss = Word(file, 0x0E);
  exe.sp = Word(file, 0x10);
  exe.ip = Word(file, 0x14);
  exe.cs = Word(file, 0x16);
  return exe;
}

ToolRun RunTool(const std::string& binary, const std::vector<std::string>& args,
                const std::filesystem::path& cwd) {
  ToolRun run;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return run;
  std::vector<std::string> argv_text = {binary};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    run.output.append(buffer, static_cast<size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::vector<std::string> Tokens(const std::string& row) {
  std::vector<std::string> tokens;
  std::istringstream in(row);
  for (std::string token; std::getline(in, token, ' ');) {
    if (!token.empty()) tokens.push_back(token);
  }
  return tokens;
}

size_t Columns(const std::string& row) {
  return static_cast<size_t>(std::count_if(row.begin(), row.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace toolstest
