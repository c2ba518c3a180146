/*
 * Translates the script archive in memory and gives it to the game through a wrapping host.
 * TranslatedGameHost parses the PO file, finds the archive by the first line of the .ini,
 * translates its entries and rebuilds the bytes; a PO file or archive that can't be used gives
 * null with an error. TranslatedHost then answers reads of that one path from memory and passes
 * its other calls to the inner host, which must outlive it.
 */
#include "app/translation_start.h"

#include <cstring>
#include <optional>
#include <vector>

#include "engine/startup.h"
#include "script/translated_archive.h"
#include "tools/lib/archive_reader.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/po_file.h"

namespace {

// Shares ownership of the bytes, so an open file stays readable even after the host that made it
// is gone.
class MemoryFile final : public ReadableFile {
public:
    explicit MemoryFile(std::shared_ptr<const std::vector<uint8_t>> bytes)
        : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_->size(); }
    bool ReadAt(uint64_t offset, std::span<uint8_t> out) override {
        // The offset is checked first so that the subtraction can't wrap, as offset + size could.
        // With 10 bytes, offset 8 and 3 wanted, 3 > 2 fails and nothing is copied; an empty read
        // at offset 10 succeeds.
        if (offset > bytes_->size() || out.size() > bytes_->size() - offset) return false;
        if (!out.empty()) std::memcpy(out.data(), bytes_->data() + offset, out.size());
        return true;
    }

private:
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

class TranslatedHost final : public Host {
public:
    TranslatedHost(Host& inner, std::string archivePath, std::vector<uint8_t> archive)
        : inner_(inner),
          archivePath_(std::move(archivePath)),
          archive_(std::make_shared<const std::vector<uint8_t>>(std::move(archive))) {}

    std::string ExecutablePath() override { return inner_.ExecutablePath(); }
    std::optional<std::string> ResolveName(std::string_view baseDirectory,
                                           std::string_view name) override {
        return inner_.ResolveName(baseDirectory, name);
    }
    std::unique_ptr<ReadableFile> ReadFile(const std::string& path,
                                           std::string_view name) override {
        // The match is on the exact path string, so the archive must be read by the path that
        // ResolveName gave at start-up; another spelling of it goes to the inner host.
        if (path == archivePath_) return std::make_unique<MemoryFile>(archive_);
        return inner_.ReadFile(path, name);
    }
    bool WriteFileAtomic(const std::string& path, std::string_view name,
                         std::span<const uint8_t> bytes) override {
        return inner_.WriteFileAtomic(path, name, bytes);
    }
    bool RaiseOtherInstance() override { return inner_.RaiseOtherInstance(); }
    void ClaimInstance() override { inner_.ClaimInstance(); }
    void SetDiagnostics(Diagnostics& diagnostics) override { inner_.SetDiagnostics(diagnostics); }

private:
    Host& inner_;
    std::string archivePath_;
    std::shared_ptr<const std::vector<uint8_t>> archive_;
};

}  // namespace

std::unique_ptr<Host> TranslatedGameHost(Host& inner, const GameLocation& game,
                                         const std::string& poPath, int codepage, Fonts& fonts,
                                         std::vector<std::string>& said, bool& tooWide,
                                         std::string& error) {
    std::optional<std::vector<uint8_t>> po = ReadFileBytes(poPath, error);
    if (!po) return nullptr;
    std::vector<PoEntry> entries;
    if (!ParsePo(std::string(po->begin(), po->end()), entries, error)) {
        error = poPath + " is not a PO file: " + error;
        return nullptr;
    }
    TextFile ini;
    // Stays empty when the .ini can't be opened or has no line; the lookup below then decides
    // whether the start fails.
    std::string archiveName;
    if (ini.Open(inner.ReadFile(game.iniPath, game.baseName + ".ini")))
        archiveName = ini.NextLine().value_or("");
    std::optional<std::string> path = inner.ResolveName(game.baseDirectory, archiveName);
    std::optional<std::vector<std::vector<uint8_t>>> stored;
    if (path) stored = ReadArchiveEntries(inner.ReadFile(*path, archiveName), archiveName, error);
    if (!path || !stored) {
        if (!path) error = "the script archive \"" + archiveName + "\" cannot be found";
        error = "--translation: " + error;
        return nullptr;
    }
    TranslatedArchive translated = TranslateArchive(*stored, entries, codepage, codepage, &fonts);
    // The report is added before the checks below, so the caller has these lines even when the
    // rebuild fails and null is returned. The summary line is added only on success.
    for (const std::string& line : ReportLines(translated.result, poPath, "vomarin"))
        said.push_back(line);
    std::optional<std::vector<uint8_t>> bytes;
    if (translated.ok()) bytes = BuildArchive(translated.entries);
    if (!bytes) {
        error = "--translation: the script archive cannot be rebuilt with " + poPath +
                (translated.errors.empty() ? "" : ": " + translated.errors[0]);
        return nullptr;
    }
    tooWide = translated.result.counts.tooWide != 0;
    said.push_back("translation " + poPath + ": " + TranslationSummary(translated.result.counts));
    return std::make_unique<TranslatedHost>(inner, *path, std::move(*bytes));
}
