// SPDX-License-Identifier: MIT
/* Preloaded into a tool under test (LD_PRELOAD): records the tool's file steps and makes chosen
 * ones fail or wait, as a full disk, a file system without links or a signal at the wrong moment
 * would. Set by the environment:
 *   FAULT_LOG=path          appends "fsync PATH", "link FROM TO", "rename FROM TO", "unlink PATH"
 *   FAULT_FAIL_RENAME_TO=N  a rename onto a file named N fails with EIO
 *   FAULT_FAIL_UNLINK=N     removing a file named N fails with EACCES
 *   FAULT_NO_LINKS=1        link fails with EPERM, as on a file system without links
 *   FAULT_FAIL_ATTRIBUTE=A  giving a file the extended attribute A fails with ENOSPC, as when the
 *                           file system has no room left for attributes
 *   FAULT_STOP_AT=CALL      the first fsync, link or rename writes a byte to FAULT_READY_FD and
 *                           then waits until FAULT_GO_FD is closed at the other end, before it
 *                           does its work
 *   FAULT_STOP_SKIP=N       ... the first but N: that many such calls go through first */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/xattr.h>
#include <unistd.h>

static const char* BaseName(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

static int NamedIn(const char* variable, const char* path) {
  const char* name = getenv(variable);
  return name != NULL && strcmp(BaseName(path), name) == 0;
}

static void Log(const char* call, const char* first, const char* second) {
  const char* log = getenv("FAULT_LOG");
  if (log == NULL) return;
  char line[2 * PATH_MAX + 32];
  const int n = snprintf(line, sizeof line, "%s %s%s%s\n", call, first, second ? " " : "",
                         second ? second : "");
  const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (n > 0) (void)!write(fd, line, (size_t)n);
  close(fd);
}

static void StopAt(const char* call) {
  static int stopped = 0;
  static int skipped = 0;
  const char* at = getenv("FAULT_STOP_AT");
  if (stopped || at == NULL || strcmp(at, call) != 0) return;
  const char* skip = getenv("FAULT_STOP_SKIP");
  if (skip != NULL && skipped < atoi(skip)) {
    ++skipped;
    return;
  }
  stopped = 1;
  const int ready = atoi(getenv("FAULT_READY_FD") ? getenv("FAULT_READY_FD") : "-1");
  const int go = atoi(getenv("FAULT_GO_FD") ? getenv("FAULT_GO_FD") : "-1");
  (void)!write(ready, "!", 1);
  close(ready);
  char byte;
  while (read(go, &byte, 1) != 0) {
  }
  close(go);
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "fsync");
  char link_name[64];
  char path[PATH_MAX];
  snprintf(link_name, sizeof link_name, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link_name, path, sizeof path - 1);
  path[n > 0 ? n : 0] = '\0';
  StopAt("fsync");
  Log("fsync", path, NULL);
  return real(fd);
}

int link(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "link");
  StopAt("link");
  Log("link", from, to);
  if (getenv("FAULT_NO_LINKS")) {
    errno = EPERM;
    return -1;
  }
  return real(from, to);
}

static int FailRename(const char* from, const char* to) {
  StopAt("rename");
  Log("rename", from, to);
  if (NamedIn("FAULT_FAIL_RENAME_TO", to)) {
    errno = EIO;
    return 1;
  }
  return 0;
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "rename");
  if (FailRename(from, to)) return -1;
  return real(from, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  static int (*real)(int, const char*, int, const char*, unsigned);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "renameat2");
  if (FailRename(from, to)) return -1;
  return real(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  static int (*real)(const char*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "unlink");
  Log("unlink", path, NULL);
  if (NamedIn("FAULT_FAIL_UNLINK", path)) {
    errno = EACCES;
    return -1;
  }
  return real(path);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  static int (*real)(int, const char*, const void*, size_t, int);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "fsetxattr");
  const char* failing = getenv("FAULT_FAIL_ATTRIBUTE");
  if (failing != NULL && strcmp(name, failing) == 0) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, name, value, size, flags);
}
