#pragma once
// The few POSIX calls of the ledger's file handling, on Windows (force-included there by the
// build): open() and mkdir() of a std::filesystem path (wide on Windows), with the user-only
// mode 0600/0700 made a DACL that grants the current user alone; fsync; the login name.
#ifdef _WIN32

#ifndef _POSIX_THREAD_SAFE_FUNCTIONS
#define _POSIX_THREAD_SAFE_FUNCTIONS 200112L // gmtime_r, localtime_r
#endif

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

// A handle not inherited by child processes is Windows' close-on-exec; there are no non-blocking
// files, and a pipe is told apart by its type, not by a blocking read.
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef F_GETFL
#define F_GETFL 3
#define F_SETFL 4
#endif

#ifdef __cplusplus
// Binary always. With O_CREAT and a mode that gives nobody else a bit, the new file's DACL
// allows the current user alone (and inherits nothing).
int open(const wchar_t* path, int flags, int mode = 0);
int mkdir(const wchar_t* path, int mode);
inline int fcntl(int, int, int = 0) { return 0; }
inline int fsync(int fd) { return _commit(fd); }
#endif

#endif
