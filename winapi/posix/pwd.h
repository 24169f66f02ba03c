#pragma once
// getpwuid_r of the Windows build: the signed-in user's name (GetUserNameW, as UTF-8).
#include <stddef.h>
#include <sys/types.h>

#define _SC_GETPW_R_SIZE_MAX 70

struct passwd {
    char* pw_name;
};

inline long sysconf(int) { return 1024; }
inline int geteuid() { return 0; }
int getpwuid_r(int uid, struct passwd* entry, char* buffer, size_t size, struct passwd** found);
