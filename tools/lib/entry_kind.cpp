/*
 * Sorts an entry by running a fixed series of tests and taking the first that accepts it. The
 * script test comes last because it accepts whatever happens to decode as commands, while the
 * others look for a signature or a valid header. The remaining functions turn the kind into words
 * for the user, and DescribeEntry and AdviceFor also look one layer inside a packed entry.
 */
#include "tools/lib/entry_kind.h"

#include <optional>

#include "audio/sound_clip.h"
#include "gfx/bitmap.h"
#include "tools/lib/command_decoder.h"
#include "vm/tpw.h"

namespace {

// Starting with "BM" is not enough: the picture must also build, into a bitmap that is then thrown
// away.
bool IsImage(std::span<const uint8_t> b) {
    if (b.size() < 2 || b[0] != 'B' || b[1] != 'M') return false;
    Bitmap picture;
    return picture.BuildFromImage(b);
}

bool IsSound(std::span<const uint8_t> b) {
    // Header and samples must fill the entry exactly, so one extra byte at the end makes it
    // something else. The sum is taken in 64 bits to keep it from wrapping in a narrower type.
    SoundEntryHeader header;
    return ParseSoundEntry(b, header) == SoundEntryError::None &&
           uint64_t(kSoundHeaderSize) + header.dataLength == b.size();
}

// Scripts start with commands: the first 32 bytes (or the whole of a shorter
// entry) decode as a run of them, and the first is not EndAllTasks, which is
// what a run of zero bytes would read as.
bool IsScript(std::span<const uint8_t> b) {
    if (b.size() < 2 || (b[0] == 0 && b[1] == 0)) return false;
    const size_t want = b.size() < 32 ? b.size() : 32;
    size_t at = 0;
    // Only the start of a command has to lie below `want`: one that starts at 30 and takes 6 bytes
    // is decoded whole and ends the check at 36.
    while (at < want) {
        std::optional<DecodedCommand> c = DecodeCommand(b, at);
        if (!c) return false;
        at += c->length;
    }
    return true;
}

}  // namespace

EntryKind KindOfEntry(std::span<const uint8_t> b) {
    // A fourth byte has to exist, but its value is not looked at.
    if (b.size() >= 4 && b[0] == 'T' && b[1] == 'P' && b[2] == 'W') return EntryKind::Packed;
    if (IsImage(b)) return EntryKind::Image;
    if (IsSound(b)) return EntryKind::Sound;
    if (IsScript(b)) return EntryKind::Script;
    return EntryKind::Data;
}

const char* ExtensionOf(EntryKind kind) {
    switch (kind) {
        case EntryKind::Packed:
            return ".tpw";
        case EntryKind::Image:
            return ".bmp";
        case EntryKind::Sound:
            return ".snd";
        case EntryKind::Script:
            return ".sci";
        case EntryKind::Data:
            // Leaves the switch for the shared return below, which also answers for a value
            // outside the enumeration.
            break;
    }
    return ".bin";
}

const char* DescribeKind(EntryKind kind) {
    switch (kind) {
        case EntryKind::Packed:
            return "a packed entry (TPW data)";
        case EntryKind::Image:
            return "an image entry";
        case EntryKind::Sound:
            return "a sound entry";
        case EntryKind::Script:
            return "a script";
        case EntryKind::Data:
            break;
    }
    return "data of no kind the tools know";
}

const char* ToolFor(EntryKind kind) {
    switch (kind) {
        case EntryKind::Packed:
            return "unpack it first (sciarc extract --unpack)";
        case EntryKind::Image:
            return "sciimg -d converts it";
        case EntryKind::Sound:
            return "scisnd -d converts it";
        case EntryKind::Script:
            return "sciasm -d disassembles it";
        case EntryKind::Data:
            break;
    }
    return "it is none of an image, a sound or a script";
}

namespace {

// None means the entry is not packed. One that fails to unpack counts as holding Data, and an
// inner entry that is itself packed is reported as Packed, not opened again.
std::optional<EntryKind> PackedKind(std::span<const uint8_t> b) {
    if (KindOfEntry(b) != EntryKind::Packed) return std::nullopt;
    std::optional<std::vector<uint8_t>> inner = UnpackTpw(b);
    if (!inner) return EntryKind::Data;
    return KindOfEntry(*inner);
}

}  // namespace

std::string DescribeEntry(std::span<const uint8_t> b) {
    std::optional<EntryKind> inner = PackedKind(b);
    if (!inner) return DescribeKind(KindOfEntry(b));
    return std::string(DescribeKind(EntryKind::Packed)) + " holding " + DescribeKind(*inner);
}

std::string AdviceFor(std::span<const uint8_t> b) {
    std::optional<EntryKind> inner = PackedKind(b);
    if (!inner) return ToolFor(KindOfEntry(b));
    // A packed image gets the same advice as a bare one, whereas a packed script or sound is to be
    // unpacked first.
    if (*inner == EntryKind::Image) return ToolFor(EntryKind::Image);
    return ToolFor(EntryKind::Packed);
}
