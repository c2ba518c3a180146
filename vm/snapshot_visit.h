#pragma once
// What every folder's snapshot field list is written with. A field list is a
// function `template <class IO> void Visit(IO&, State&, ...)` beside its state,
// run by three directions of one format (engine/snapshot_io.h): the writer,
// the reader (into fresh states, every field checked) and the adopter, which
// moves what the reader filled into the running engine's states once the
// whole file checked out. So a field is one line, in its own folder:
//
//     io.Num(g.layerCount);              // in the format since its first version
//     io.Num(g.someNewField, Since(4));  // a field format 4 added
//
// The operations of an IO: Num (an integer or an enum, little-endian), Flag
// (a byte, 0 or 1), Nums (an array of integers), Raw (fixed bytes), Bytes and
// Str (u32 count and bytes, up to a limit), Packed (a big byte vector packed
// on its own), Tag (a section's four letters), Whole (an object moved whole
// by the adopter), Check (the reader refuses what fails it), Ok, Version and
// the constant kReading (true for the reader and the adopter: they fill the
// state, so counts resize its tables).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vm/archive.h"

namespace snapshot {

// How a field is taken: the format it appeared in (a file of an older format
// has none of it, and a restore from one keeps what the engine has), and
// whether the adopter leaves it to code of its own (`apart`): a field the
// running device owns (the display's mode) or one restored with a call that
// needs more than the value (the pointer's position).
struct Field {
    uint16_t since = 1;
    bool apart = false;
};
constexpr Field Since(uint16_t version) {
    return Field{version, false};
}
inline constexpr Field kApart{1, true};

// A time the engine compares with the clock: stored as its distance from now,
// so the snapshot resumes on any clock. A time cleared to 0 stays 0 (the
// rules count it as long passed).
template <class IO>
void Time(IO& io, uint32_t& t, uint32_t now, Field f = {}) {
    uint8_t set = t != 0 ? 1 : 0;
    int32_t rel = int32_t(t - now);
    io.Num(set, f);
    io.Num(rel, f);
    io.Check(set <= 1, "a time that is neither set nor cleared");
    if constexpr (IO::kReading)
        if (io.Version() >= f.since) t = set ? now + uint32_t(rel) : 0;
}

// A table's length (u32) up to `limit`; reading resizes the table to it.
template <class IO, class Table>
uint32_t Count(IO& io, Table& table, uint32_t limit, const char* what, Field f = {}) {
    uint32_t n = uint32_t(table.size());
    io.Num(n, f);
    io.Check(n <= limit, what);
    if constexpr (IO::kReading)
        if (io.Version() >= f.since) table.resize(io.Ok() ? n : 0);
    return uint32_t(table.size());
}

// An object the state owns through a pointer, present or not (`present` was
// visited by the caller): made by `make` when read, its fields visited by
// `fields`, and moved whole into the running state.
template <class IO, class T, class Make, class Fields>
void Owned(IO& io, std::unique_ptr<T>& p, bool present, Make make, Fields fields) {
    io.Whole(p, [&] {
        if constexpr (IO::kReading) p = present ? make() : nullptr;
        if (present && p) fields(*p);
    });
}
template <class IO, class T, class Fields>
void Owned(IO& io, std::unique_ptr<T>& p, bool present, Fields fields) {
    Owned(
        io, p, present, [] { return std::make_unique<T>(); }, fields);
}

// An archive a script opened, by the name the script gave it (empty: closed).
// The reader names a closed archive; the restore opens it from the game
// folder before anything changes, and the adopter moves it in open.
template <class IO>
void ArchiveName(IO& io, Archive& a, uint32_t limit) {
    io.Whole(a, [&] {
        std::string name = a.IsOpen() ? a.Name() : "";
        io.Str(name, limit);
        if constexpr (IO::kReading) a.SetName(name);
    });
}

}  // namespace snapshot
