#pragma once
#include <functional>
#include <string>
#include <string_view>

// One text file that several processes share: read again whenever another one
// changed it, changed only under an exclusive lock, and replaced whole and
// atomically, so that a crash or a second engine never leaves half a file.
class LockedTextFile {
public:
    virtual ~LockedTextFile() = default;

    enum class Read {
        kUnchanged,   // the same file as at the last read or replace
        kMissing,     // not there (nor its folder)
        kText,        // `text` holds the file
        kUnreadable,  // there but it cannot be read (said once on stderr); never replace it
    };
    // Reads the file when it changed since it was last read or replaced, or
    // always with `always`.
    virtual Read ReadIfChanged(std::string& text, bool always) = 0;

    enum class Aside {
        kMoved,    // moved aside for the player to look at; the file is gone
        kKept,     // it cannot be moved (said on stderr); never replace it
        kChanged,  // another process replaced it meanwhile: read it again
    };
    // The text just read cannot be understood (`why`): a damaged file is never
    // deleted nor written over. `underLock`: the caller holds the lock already.
    virtual Aside SetAside(std::string_view why, bool underLock) = 0;

    // Runs `work` holding the file's exclusive lock; false (said once on
    // stderr) when the lock cannot be taken, and `work` does not run.
    virtual bool WithLock(const std::function<void()>& work) = 0;
    // Under the lock: replaces the whole file; false (said once on stderr)
    // leaves the file as it was.
    virtual bool Replace(std::string_view text) = 0;
};
