/* iconv into UTF-8 over Windows' code-page conversion. A call converts its whole input (FreeXL
   gives each string whole); a sequence cut at the input's end is an error, not kept for later. */
#include "iconv.h"
#include "localcharset.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

enum { kUtf16Le = 1200 };

static unsigned code_page(const char* name)
{
    if (!_stricmp(name, "UTF-8") || !_stricmp(name, "UTF8"))
        return CP_UTF8;
    if (!_stricmp(name, "UTF-16LE"))
        return kUtf16Le;
    /* Where Windows lacks code page 54936 (wine), its two-byte part, GBK (936): a four-byte
       sequence is then an error. */
    if (!_stricmp(name, "GB18030"))
        return IsValidCodePage(54936) ? 54936 : 936;
    if (!_stricmp(name, "ASCII") || !_stricmp(name, "US-ASCII"))
        return 20127;
    if (!_stricmp(name, "MacRoman") || !_stricmp(name, "MACINTOSH"))
        return 10000;
    if (!_strnicmp(name, "CP", 2) && name[2] >= '0' && name[2] <= '9') {
        char* end;
        unsigned long cp = strtoul(name + 2, &end, 10);
        if (*end == 0 && cp > 0 && cp < 65536 && (cp == 1361 || IsValidCodePage((UINT)cp)))
            return (unsigned)cp;
    }
    return 0;
}

iconv_t iconv_open(const char* tocode, const char* fromcode)
{
    unsigned from = code_page(fromcode);
    if (code_page(tocode) != CP_UTF8 || from == 0) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    return (iconv_t)(uintptr_t)from;
}

int iconv_close(iconv_t cd)
{
    (void)cd;
    return 0;
}

size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft)
{
    unsigned from = (unsigned)(uintptr_t)cd;
    if (!inbuf || !*inbuf || !*inbytesleft)
        return 0;
    if (*inbytesleft > INT_MAX / 2) {
        errno = E2BIG;
        return (size_t)-1;
    }
    int in = (int)*inbytesleft;
    wchar_t* wide;
    int n;
    if (from == kUtf16Le) {
        if (in % 2) {
            errno = EINVAL;
            return (size_t)-1;
        }
        n = in / 2;
        wide = malloc(sizeof(wchar_t) * (n ? n : 1));
        if (!wide) {
            errno = ENOMEM;
            return (size_t)-1;
        }
        memcpy(wide, *inbuf, (size_t)in);
    } else {
        n = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, *inbuf, in, NULL, 0);
        if (n <= 0) {
            errno = EILSEQ;
            return (size_t)-1;
        }
        wide = malloc(sizeof(wchar_t) * n);
        if (!wide) {
            errno = ENOMEM;
            return (size_t)-1;
        }
        MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, *inbuf, in, wide, n);
    }
    int out = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, n, NULL, 0, NULL, NULL);
    if (out <= 0 || (size_t)out > *outbytesleft) {
        free(wide);
        errno = out <= 0 ? EILSEQ : E2BIG;
        return (size_t)-1;
    }
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, n, *outbuf, out, NULL, NULL);
    free(wide);
    *inbuf += in;
    *inbytesleft = 0;
    *outbuf += out;
    *outbytesleft -= (size_t)out;
    return 0;
}

const char* locale_charset(void)
{
    static char name[16];
    snprintf(name, sizeof name, "CP%u", GetACP());
    return name;
}
