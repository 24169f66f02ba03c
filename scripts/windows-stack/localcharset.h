/* locale_charset for the Windows build's FreeXL: the ANSI code page, as "CP<n>". */
#ifndef TALVEX_WIN_LOCALCHARSET_H
#define TALVEX_WIN_LOCALCHARSET_H
#ifdef __cplusplus
extern "C" {
#endif
const char* locale_charset(void);
#ifdef __cplusplus
}
#endif
#endif
