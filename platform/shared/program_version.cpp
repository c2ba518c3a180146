/*
 * Joins version strings fixed at build time; an empty commit adds nothing.
 */
#include "platform/shared/program_version.h"

#include "vomarin_version.h"

std::string VersionLine(std::string_view program) {
    std::string line(program);
    line += " " VOMARIN_VERSION;
    if (*VOMARIN_COMMIT) line += " (commit " VOMARIN_COMMIT ")";
    return line;
}
