// scisnd: turns a WAV file into a sound entry for an archive.
#include <iostream>
#include <string>

#include "tools/lib/converter_args.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/sound_entry.h"

namespace {

const char* kUsage = R"(usage:
  scisnd IN.wav -o OUT.snd
      Converts the PCM WAV file IN.wav (8- or 16-bit, mono or stereo) into a
      sound entry: an 18-byte WAVEFORMATEX, the sample length as a 32-bit
      number and the samples. Sound entries are read raw by the engine: put
      them into an archive with `sciarc create` without --pack.
      -o FILE     the output file (required)
  scisnd --help
      This text.
Exit code: 0 on success, 1 when a file cannot be read or written or is not a
PCM WAV file, 2 for a usage error.
)";

}  // namespace

int main(int argc, char** argv) {
    ConverterArgs args;
    if (int code = ParseConverterArgs(argc, argv, "scisnd", kUsage, "file", nullptr, args);
        code >= 0)
        return code;
    const std::string& in = args.in;
    const std::string& out = args.out;

    auto bytes = ReadFileBytes(in);
    if (!bytes) {
        std::cerr << "scisnd: " << in << ": cannot read\n";
        return 1;
    }
    PcmWave wave;
    std::string error;
    if (!ParseWave(*bytes, wave, error)) {
        std::cerr << "scisnd: " << in << ": " << error << "\n";
        return 1;
    }
    if (!WriteFileBytes(out, BuildSoundEntry(wave))) {
        std::cerr << "scisnd: " << out << ": cannot write\n";
        return 1;
    }
    return 0;
}
