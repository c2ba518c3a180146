// scisnd: turns a WAV file into a sound entry for an archive, and back.
#include <iostream>
#include <optional>
#include <string>

#include "platform/shared/program_version.h"
#include "tools/lib/converter_args.h"
#include "tools/lib/entry_kind.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/foreign_file.h"
#include "tools/lib/sound_entry.h"

namespace {

// Shared by both directions: DecodeToWave adds it to its argument error, and ParseConverterArgs
// receives it for the rest.
const char* kUsage = R"(usage:
  scisnd IN.wav -o OUT.snd
      Converts the PCM WAV file IN.wav (8- or 16-bit, mono or stereo) into a
      sound entry: an 18-byte WAVEFORMATEX, the sample length as a 32-bit
      number and the samples. Sound entries are read raw by the engine: put
      them into an archive with `sciarc create` without --pack.
      -o FILE     the output file (required)
      IN.wav may be '-' for standard input.
  scisnd -d ENTRY OUT.wav
      Writes the sound entry ENTRY as a PCM WAV file of the same format and
      samples. Input that is not a sound entry is refused with one line and
      nothing is written. ENTRY may be '-' for standard input.
  scisnd --help, scisnd --version
      This text; the version.
An output named '-' is standard output; a link is written through to its
file, a device or FIFO in place; a regular file is replaced whole or not at
all; the output's folder must exist.
Exit code: 0 on success, 1 when a file cannot be read or written or is not a
PCM WAV file, 2 for a usage error.
)";

// scisnd -d ENTRY OUT.wav
int DecodeToWave(int argc, char** argv) {
    // Program name, -d, ENTRY and OUT.wav. The two names are then read by position.
    if (argc != 4) {
        std::cerr << "scisnd: -d takes ENTRY and OUT.wav\n" << kUsage;
        return 2;
    }
    const std::string in = argv[2], out = argv[3];
    std::string error;
    auto bytes = ReadFileBytes(in, error);
    if (!bytes) {
        std::cerr << "scisnd: " << error << "\n";
        return 1;
    }
    const std::string named = in == "-" ? "standard input" : in;
    // Comes before the entry kinds, so that a file of another format is refused under its own
    // name.
    if (std::optional<std::string> file = DescribeForeignFile(*bytes, "a sound entry")) {
        std::cerr << "scisnd: " << named << " is " << *file << "\n";
        return 1;
    }
    EntryKind kind = KindOfEntry(*bytes);
    std::optional<PcmWave> wave;
    // A packed entry is never decoded, not even when a sound may lie inside. `wave` stays empty
    // and the refusal below adds why: the engine reads sound entries raw, so a packed one would
    // not play as it is.
    if (kind != EntryKind::Packed) wave = DecodeSoundEntry(*bytes);
    // Covers both the packed entry that was skipped and a raw one that the decoder refused; only
    // the wording in brackets differs.
    if (!wave) {
        std::cerr << "scisnd: " << named << " is " << DescribeEntry(*bytes) << ", not a sound entry"
                  << (kind == EntryKind::Packed ? " (the engine reads sound entries raw)" : "")
                  << ": " << AdviceFor(*bytes) << "\n";
        return 1;
    }
    // The header is rebuilt from the decoded format and samples, and the file is first opened for
    // writing here, after every check has passed.
    if (!WriteFileBytes(out, BuildWaveFile(*wave), error)) {
        std::cerr << "scisnd: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--version") {
        std::cout << VersionLine("scisnd") << "\n";
        return 0;
    }
    // -d must be the first argument; behind other arguments it reaches ParseConverterArgs instead.
    if (argc >= 2 && std::string(argv[1]) == "-d") return DecodeToWave(argc, argv);
    ConverterArgs args;
    // nullptr stands where sciimg passes its option handler: this tool has no options of its own.
    // As there, a code of 0 or more ends the run with that exit code and a negative one goes on.
    if (int code = ParseConverterArgs(argc, argv, "scisnd", kUsage, "file", nullptr, args);
        code >= 0)
        return code;
    const std::string& in = args.in;
    const std::string& out = args.out;

    std::string error;
    auto bytes = ReadFileBytes(in, error);
    if (!bytes) {
        std::cerr << "scisnd: " << error << "\n";
        return 1;
    }
    PcmWave wave;
    // On failure `error` holds the reason and `wave` is not used further, so nothing is written
    // for a file that is not a PCM WAV.
    if (!ParseWave(*bytes, wave, error)) {
        std::cerr << "scisnd: " << (in == "-" ? "standard input" : in) << ": " << error << "\n";
        return 1;
    }
    // The entry goes out as built, with no packing step, because the engine reads sounds raw.
    if (!WriteFileBytes(out, BuildSoundEntry(wave), error)) {
        std::cerr << "scisnd: " << error << "\n";
        return 1;
    }
    return 0;
}
