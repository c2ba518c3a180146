#pragma once
#include <set>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "platform/diagnostics.h"

#include "platform/codepage_bytes.h"  // CodepageOfCharset
#include "platform/fonts.h"

// The glyph source of both backends: FreeType rasterises, fontconfig finds the
// faces. It keeps GDI's sizing, metric and GGO_GRAY8 conventions because
// message layout, menu hit boxes and click-wait mark cells were measured with
// them.
class FreeTypeFonts final : public Fonts {
public:
    struct Options {
        std::string fontDir;                       // --font-dir: searched before the system's fonts
        std::vector<std::string> substituteFiles;  // face_substitutes.txt files, in order
    };
    explicit FreeTypeFonts(Options options = {});
    ~FreeTypeFonts() override;
    FreeTypeFonts(const FreeTypeFonts&) = delete;
    FreeTypeFonts& operator=(const FreeTypeFonts&) = delete;

    std::unique_ptr<RealizedFont> Realize(const FontRequest& request) override;
    std::vector<FaceInfo> EnumerateJapaneseFaces() override;

    // The face file a request resolves to (after substitution and fallback),
    // with its family name; empty when no face at all is installed.
    struct ResolvedFace {
        std::string file;
        int index = 0;
        std::string family;
        bool syntheticBold = false;
        bool syntheticItalic = false;
    };
    ResolvedFace Resolve(const FontRequest& request);

    // Where each face asked for is said once (--log): the face named (or
    // none), its character set and the family and file drawn in its place.
    void SetDiagnostics(Diagnostics* diagnostics) { diagnostics_ = diagnostics; }

    // Glyph cache: every glyph rasterised once per (face, size, weight, style, code).
    void SetCacheEnabled(bool on);
    void ClearGlyphCache();
    uint64_t RasterisedCount() const;  // glyphs rasterised since construction

    // The substitution files the engine reads by default: beside the
    // executable (fonts/face_substitutes.txt) and in the user's config folder.
    static std::vector<std::string> DefaultSubstituteFiles(const std::string& executablePath);

    struct Impl;

private:
    Diagnostics* diagnostics_ = nullptr;
    std::set<std::string> told_;  // the choices said already
    std::shared_ptr<Impl> impl_;
};

// GGO_GRAY8's 65 levels from an 8-bit coverage value.
constexpr uint8_t CoverageLevel(uint8_t v) {
    return uint8_t((v * 64 + 127) / 255);
}
