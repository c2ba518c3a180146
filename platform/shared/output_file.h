#pragma once
// The one way the programs write a file the user named (the tools' outputs, the
// engine's screenshots): whatever the name points at is kept, never destroyed.
//
//   "-"                        standard output, written directly
//   /dev/stdout, /dev/stderr,  that descriptor, written directly (never reopened,
//   /dev/fd/N, /proc/self/fd/N so a `>>` redirection keeps appending)
//   a missing file             created atomically; a missing folder is not
//                              made: the output is refused, naming the folder
//   a regular file             replaced atomically: written to a temporary in the
//                              same folder (".vomarin-<pid>-<n>.tmp"), synced,
//                              renamed over it, the folder synced; its permission
//                              bits (and, as root, its owner) are kept
//   a symbolic link            written through: the file it names (after every
//                              link in a chain) is written by these same rules
//                              and the link stays; a dangling link creates the
//                              file it names
//   a device, FIFO or socket   opened and written directly; never renamed over,
//                              truncated or removed
//   a folder                   refused
//
// A write that fails leaves the previous file as it was and no temporary.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/shared/confined_files.h"

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&&) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // An output never committed is abandoned: its temporary is removed.
    ~OutputFile();

    // Opens `path` by the rules above. False with `error` ("cannot write PATH:
    // why") when it cannot be written; nothing has then been created.
    bool Open(const std::string& path, std::string& error);
    // Appends bytes; a failure is kept and reported by Commit.
    bool Write(std::span<const uint8_t> bytes);
    bool Write(std::string_view text);
    // Makes the output final (the rename of an atomic replacement). False with
    // `error` when anything failed; a replaced file then still holds its
    // previous contents.
    bool Commit(std::string& error);

    // True when the output is written in place (standard output, a device, a
    // FIFO), false when it replaces a file atomically.
    bool Direct() const { return direct_; }
    // The file the bytes end up in (a link's target, "standard output").
    const std::string& Target() const { return target_; }

private:
    void Abandon();

    UniqueFd fd_;
    bool direct_ = false;
    bool failed_ = false;
    int writeErrno_ = 0;
    std::string named_;   // as the user named it, for messages
    std::string target_;  // the file written (after links)
    std::string temp_;    // the temporary beside it; empty when direct
};

// Writes `bytes` as the whole of the output `path` by the rules above.
bool WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

// A folder the program writes its files into (an archive's entries, a
// project, a copy of a game): made when missing, by the same rule as a file's
// folder: its own parent must exist, or it is refused naming that parent. A
// link to a folder is used as the folder. False with `error` when it is not
// (or cannot become) a folder.
bool MakeOutputFolder(const std::string& path, std::string& error);
