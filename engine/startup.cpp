#include "engine/startup.h"

#include "app/player/startup_explained.h"
#include "engine/engine.h"

#include "platform/shared/codepage.h"
#include "platform/shared/host_files.h"
#include "platform/win32_ids.h"
#include "vm/block_slots.h"
#include "vm/engine_texts.h"

bool TextFile::Open(const std::string& path) {
    return Open(OpenFileForReading(path));
}

bool TextFile::Open(std::unique_ptr<ReadableFile> file) {
    position_ = 0;
    if (file == nullptr) return false;
    const uint64_t n = file->Size();
    if (n == 0 || n > kLargestIni) return false;
    // One NUL after the text, as the engine's buffer always had.
    if (!Allocate(uint32_t(n) + 1)) return false;
    return file->ReadAt(0, std::span<uint8_t>(bytes.data(), size_t(n)));
}

std::optional<std::string> TextFile::NextLine() {
    if (bytes.empty() || position_ >= Size() - 1) return std::nullopt;
    uint32_t start = position_;
    while (bytes[position_] != '\r' && bytes[position_] != '\n' && bytes[position_] != 0)
        ++position_;
    std::string line(reinterpret_cast<const char*>(bytes.data()) + start, position_ - start);
    ++position_;  // past the CR, LF or NUL: a CR LF pair gives an empty line next
    return line;
}

namespace {

// "%s が見つかりません" with the name in the engine's code page.
void ShowNotFound(Machine& m, const std::string& nameUtf8) {
    std::string format = texts::kNotFoundFormat;
    std::string name = FromUtf8(nameUtf8, texts::kEngineCodepage);
    std::string text =
        format.substr(0, format.find("%s")) + name + format.substr(format.find("%s") + 2);
    m.ShowBox(texts::kStartupErrorCaption, text, win32::MB_OK, texts::kEngineCodepage);
}

// Why the script archive could not give block 0.
StartupFailure ArchiveFailure(Machine& m, const GameLocation& game,
                              const std::string& archiveName) {
    StartupFailure f;
    f.path = game.iniPath;
    f.folder = game.baseDirectory;
    f.archive = archiveName;
    if (m.memory.Refused()) {
        f.kind = StartupFailureKind::ScriptTooLarge;
        f.detail = m.memory.RefusalLine();
    } else if (archiveName.empty()) {
        f.kind = StartupFailureKind::NoArchiveNamed;
    } else if (std::optional<std::string> path = m.GamePath(archiveName);
               !path || !m.platform.host->ReadFile(*path, archiveName)) {
        f.kind = StartupFailureKind::ArchiveMissing;
    } else {
        // The file is there and readable: what it holds is not a script archive.
        f.kind = StartupFailureKind::ArchiveDamaged;
    }
    return f;
}

// The same in the terminal's English line.
std::string ArchiveFailureLine(const StartupFailure& f, const GameLocation& game) {
    const std::string& ini = game.iniPath;
    const std::string named =
        "the script archive " + f.archive + " (the first line of " + ini + ")";
    switch (f.kind) {
        case StartupFailureKind::NoArchiveNamed:
            return "cannot start: the first line of " + ini +
                   " names no script archive (it should name a file in the game folder " +
                   game.baseDirectory + ")";
        case StartupFailureKind::ScriptTooLarge:
            return "cannot start: the script archive " + f.archive +
                   "'s entry 0 is not loaded: " + f.detail;
        case StartupFailureKind::ArchiveMissing:
            return "cannot start: " + named +
                   " was not found or cannot be read in the game folder " + game.baseDirectory;
        default:
            return "cannot start: " + named + " in the game folder " + game.baseDirectory +
                   " has no readable entry 0 (the archive is damaged or not a script archive)";
    }
}

}  // namespace

bool Startup(Machine& m, const GameLocation& game, std::string_view note) {
    // Another copy with a window is brought to the front; this one ends (the
    // box-less start-up failure of a second copy).
    if (m.platform.host->RaiseOtherInstance()) {
        m.Say(
            "this game is already running: its window was brought to the front, and this copy "
            "ends");
        return false;
    }
    if (!note.empty()) m.Say(note);

    m.baseDirectory = game.baseDirectory;
    m.randomState = m.platform.clock->NowMs();
    m.errorFlag = 0;
    m.globals.fill(0);
    for (StringVariable& s : m.strings) s.text[0] = 0;

    TextFile ini;
    // Read as every game file is: a link or a FIFO in its place is refused.
    std::unique_ptr<ReadableFile> iniFile =
        m.platform.host->ReadFile(game.iniPath, game.baseName + ".ini");
    const bool iniFound = iniFile != nullptr;
    if (!ini.Open(std::move(iniFile))) {
        m.Say("cannot start: the game's .ini file " + game.iniPath +
              " is missing, empty or unreadable (give the game's folder or its .ini file)");
        ShowNotFound(m, game.iniPath);
        StartupFailure f;
        f.kind = !iniFound && !App(m).startup.gameGiven ? StartupFailureKind::NoGame
                                                        : StartupFailureKind::IniUnreadable;
        f.path = game.iniPath;
        f.folder = game.baseDirectory;
        ExplainStartupFailure(m, f);
        return false;
    }
    std::string archiveName = ini.NextLine().value_or("");
    bool loaded = OpenDataArchive(m, 0, archiveName) && LoadBlock(m, 0, 0, 0);
    if (!loaded) {
        // A first script the memory budget refuses is named as such; a
        // damaged archive is not told as a missing game.
        const StartupFailure f = ArchiveFailure(m, game, archiveName);
        m.Say(ArchiveFailureLine(f, game));
        ShowNotFound(m, game.baseName);
        ExplainStartupFailure(m, f);
        return false;
    }
    m.platform.diagnostics->Fact("script archive: " + archiveName);
    StartTask(m, 0, 0, 0);
    return true;
}
