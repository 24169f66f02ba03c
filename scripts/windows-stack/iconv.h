/* iconv for the Windows build's FreeXL: conversions into UTF-8 from the code pages Windows knows,
   by its own MultiByteToWideChar / WideCharToMultiByte. */
#ifndef TALVEX_WIN_ICONV_H
#define TALVEX_WIN_ICONV_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef void* iconv_t;
iconv_t iconv_open(const char* tocode, const char* fromcode);
size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft);
int iconv_close(iconv_t cd);
#ifdef __cplusplus
}
#endif
#endif
