#include "app/startup.h"

#include <cstdio>

#include "platform/shared/codepage.h"
#include "platform/win32_ids.h"
#include "vm/block_slots.h"
#include "vm/engine_texts.h"

bool TextFile::Open(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long n = ok ? std::ftell(f) : -1;
    ok = ok && n > 0 && std::fseek(f, 0, SEEK_SET) == 0;
    // One NUL after the text, as the engine's buffer always had.
    ok = ok && Allocate(uint32_t(n) + 1);
    ok = ok && std::fread(bytes.data(), 1, size_t(n), f) == size_t(n);
    std::fclose(f);
    position_ = 0;
    return ok;
}

std::optional<std::string> TextFile::NextLine() {
    if (bytes.empty() || position_ >= Size() - 1) return std::nullopt;
    uint32_t start = position_;
    while (bytes[position_] != '\r' && bytes[position_] != '\n' && bytes[position_] != 0) ++position_;
    std::string line(reinterpret_cast<const char*>(bytes.data()) + start, position_ - start);
    ++position_;  // past the CR, LF or NUL: a CR LF pair gives an empty line next
    return line;
}

namespace {

// "%s が見つかりません" with the name in the engine's code page.
void ShowNotFound(Machine& m, const std::string& nameUtf8) {
    std::string format = texts::kNotFoundFormat;
    std::string name = FromUtf8(nameUtf8, texts::kEngineCodepage);
    std::string text = format.substr(0, format.find("%s")) + name + format.substr(format.find("%s") + 2);
    m.ShowBox(texts::kStartupErrorCaption, text, win32::MB_OK, texts::kEngineCodepage);
}

}  // namespace

bool Startup(Machine& m, const GameLocation& game) {
    // Another copy with a window is brought to the front; this one ends quietly.
    if (m.platform.host->RaiseOtherInstance()) return false;

    m.baseDirectory = game.baseDirectory;
    m.randomState = m.platform.clock->NowMs();
    m.errorFlag = 0;
    m.globals.fill(0);
    for (StringVariable& s : m.strings) s.text[0] = 0;

    TextFile ini;
    if (!ini.Open(game.iniPath)) {
        ShowNotFound(m, game.iniPath);
        return false;
    }
    std::string archiveName = ini.NextLine().value_or("");
    bool loaded = OpenDataArchive(m, 0, archiveName) && LoadBlock(m, 0, 0, 0);
    if (!loaded) {
        ShowNotFound(m, game.baseName);
        return false;
    }
    StartTask(m, 0, 0, 0);
    return true;
}
