// The C library of Windows opens standard streams in text mode, where every
// "\n" written becomes "\r\n": they are switched to bytes.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>

#include "platform/shared/standard_streams.h"

void UseStandardStreamsAsBytes() {
    for (std::FILE* f : {stdin, stdout, stderr}) _setmode(_fileno(f), _O_BINARY);
}
