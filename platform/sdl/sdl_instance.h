#pragma once
#include <string>

// The single-instance marker of the desktop backend: while a copy of a game has
// its window, it listens on a per-user Unix socket named after the game's .ini
// path. A second copy of the same game connects, asks the first to come to the
// front and ends. A socket left by a copy that crashed answers nobody and is
// taken over.
class InstanceMarker {
public:
    explicit InstanceMarker(const std::string& iniPath);
    ~InstanceMarker();
    InstanceMarker(const InstanceMarker&) = delete;
    InstanceMarker& operator=(const InstanceMarker&) = delete;

    // True when another copy holds the marker; it has been asked to raise its window.
    bool RaiseOther();
    // Takes the marker for this process (again: nothing happens).
    bool Claim();
    // Between frames: true when another copy asked this one to come to the front.
    bool TakeRaiseRequest();
    const std::string& SocketPath() const { return path_; }

    // The socket's path for a game: in $XDG_RUNTIME_DIR, else in a private
    // folder of ours in $TMPDIR (or /tmp); empty when no private folder is to
    // be had (the game then runs without the single-instance check).
    static std::string PathFor(const std::string& iniPath);

private:
    std::string path_;
    int listener_ = -1;
};
