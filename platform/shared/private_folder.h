#pragma once
#include <string>

// A folder only this user can enter: a link, a folder of another user or one
// that others may enter would let them answer in our place on a socket
// there. Checked with lstat, so nothing another user placed there is
// followed. False with `why` otherwise.
bool IsPrivateFolder(const std::string& folder, std::string& why);

// $XDG_RUNTIME_DIR when it is the user's private folder; else a folder of our
// own in the temporary folder ($TMPDIR or /tmp, vomarin-UID), created
// private. Empty (with `why` naming the folder and the reason) when neither
// is private. The single-instance socket and the debugger's socket live here.
std::string PrivateRuntimeFolder(std::string& why);
