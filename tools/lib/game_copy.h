#pragma once
// A copy of a game folder for a tool that writes a changed game (scitext
// import): every file written by the outputs' rules (platform/shared/output_file.h),
// so a copy made over an earlier one replaces each file whole, writes through
// the links it finds there and never replaces a device.
#include <string>

// Copies the files and folders of `from` into `to` (made when missing, its
// parent must exist), leaving out `to` itself when it lies inside `from` and
// anything that is no regular file or folder (a FIFO there is not read).
// False with `error` at the first file that cannot be copied.
bool CopyFolderInto(const std::string& from, const std::string& to, std::string& error);
