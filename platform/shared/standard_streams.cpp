#include "platform/shared/standard_streams.h"

// POSIX streams are bytes already.
void UseStandardStreamsAsBytes() {}
