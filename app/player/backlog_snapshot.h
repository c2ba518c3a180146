#pragma once
// The player's layer's snapshot fields: the messages read up to the snapshot,
// so the backlog shows no line the restored game has not shown yet (see
// vm/snapshot_visit.h for how a field list is written and run). Format 3
// added them: a restore from an older file keeps the backlog the player has;
// format 4 the colour of each line.
#include <array>
#include <deque>
#include <vector>

#include "app/player/backlog.h"
#include "text/text_state.h"
#include "vm/snapshot_visit.h"

namespace snapshot {

inline constexpr Field kBacklogField = Since(3);

template <class IO>
void Visit(IO& io, BacklogEntry::Line& line) {
    io.Str(line.text, 1u << 16, kBacklogField);
    io.Num(line.fontSlot, kBacklogField);
    io.Check(line.fontSlot < kFontSlotCount, "a backlog line in a font slot beyond the table");
    // Format 4 added the colour the game drew the line in.
    io.Num(line.colour, Since(4));
    io.Check(line.colour <= 0xFFFFFFu || line.colour == BacklogEntry::kUnknownColour,
             "a backlog line of a colour no pixel has");
}

// The section BLOG: the backlog, then per task whether it waited for the
// player since its last message (TextState::waitedSinceMessage).
template <class IO>
void Visit(IO& io, Backlog& backlog, std::array<bool, kTaskCount>& waitedSinceMessage) {
    io.Whole(
        backlog,
        [&] {
            std::deque<BacklogEntry> entries;
            std::vector<uint32_t> openPages;  // Backlog::OpenPagesBack
            if constexpr (!IO::kReading) {
                entries = backlog.Entries();
                openPages = backlog.OpenPagesBack();
            }
            const uint32_t count = Count(io, entries, Backlog::kCapacity,
                                         "a backlog longer than the engine keeps", kBacklogField);
            for (BacklogEntry& e : entries) {
                Visit(io, e.speaker);
                Count(io, e.lines, 65536, "a backlog page of more lines than a file holds",
                      kBacklogField);
                for (BacklogEntry::Line& line : e.lines) Visit(io, line);
                io.Str(e.archive, 1024, kBacklogField);
                io.Num(e.entry, kBacklogField);
                io.Num(e.offset, kBacklogField);
                io.Flag(e.revealed, kBacklogField);
            }
            Count(io, openPages, kTaskCount, "backlog pages of more tasks than the machine has",
                  kBacklogField);
            for (uint32_t& back : openPages) {
                io.Num(back, kBacklogField);
                io.Check(back <= count, "an open backlog page beyond the backlog");
            }
            if constexpr (IO::kReading) backlog.Replace(std::move(entries), openPages);
        },
        kBacklogField);
    for (bool& waited : waitedSinceMessage) io.Flag(waited, kBacklogField);
}

}  // namespace snapshot
