#pragma once
// iconv's declarations for a C library that has none (MinGW's): the
// conversions themselves are platform/codepage_tables/table_iconv.cpp.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif
typedef void* iconv_t;
iconv_t iconv_open(const char* to, const char* from);
size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft);
int iconv_close(iconv_t cd);
#ifdef __cplusplus
}
#endif
