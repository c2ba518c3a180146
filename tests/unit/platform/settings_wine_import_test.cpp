/*
 * Feeds short Wine registry texts to the importer and reads the outcome back from a settings store
 * in a temporary folder. The fixture makes a new folder and store for each test, and its lookup
 * returns a value's raw bytes, terminator included, so the checks compare what is stored and not
 * how it prints. A good text must give the number of values taken, while a malformed text or a
 * missing file must give -1.
 */
#include "platform/shared/settings_wine_import.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/settings_file_store.h"
#include "platform/win32_ids.h"

namespace {

namespace fs = std::filesystem;
using namespace win32;

class WineImport : public ::testing::Test {
protected:
    WineImport() {
        // mkdtemp writes the final name over the six X's in place, so the pattern has to be a
        // writable string.
        std::string pattern = (fs::temp_directory_path() / "vomarin-wine-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        store = std::make_unique<SettingsFileStore>(dir + "/game.reg");
    }
    ~WineImport() override { fs::remove_all(dir); }
    // A query that fails gives "(none)" and leaves *type as the caller had it.
    std::string Get(std::string_view key, std::string_view name, uint32_t* type = nullptr) {
        uint8_t buf[256];
        uint32_t t = 0, size = 0;
        if (store->QueryValue(key, name, t, buf, sizeof buf, size) != ERROR_SUCCESS)
            return "(none)";
        if (type) *type = t;
        return std::string(reinterpret_cast<char*>(buf), size);
    }
    std::string dir;
    std::unique_ptr<SettingsFileStore> store;
};

TEST_F(WineImport, ValuesBelowTheBaseKeyAreTakenInTheGamesCodePage) {
    const char* text =
        "WINE REGISTRY Version 2\n"
        ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
        "#arch=win32\n"
        "\n"
        "[Software\\\\Other] 1700000000\n"
        "\"Secret\"=\"no\"\n"
        "\n"
        "[Software\\\\Ovra\\\\Game] 1700000000\n"
        "#time=1d9f\n"
        "@=\"default\"\n"
        "\"Name\"=\"\\x3042 \\\"q\\\" \\\\\"\n"
        "\"Score\"=dword:0000002a\n"
        "\"Blob\"=hex:01,02,\\\n"
        "  03,ff\n"
        "\"Wide\"=hex(1):41,00,42,00,00,00\n";
    std::string error;
    // The five are the default value, Name, Score, Blob and Wide; Secret is under another key and
    // is not counted.
    ASSERT_EQ(ImportWineRegistry(text, *store, 932, error), 5) << error;
    uint32_t type = 0;
    EXPECT_EQ(Get("Software\\Ovra\\Game", ""), std::string("default\0", 8));
    // U+3042 becomes the two bytes 82 A0 in code page 932. The explicit length of 9 keeps the
    // final NUL, which a plain literal would lose.
    EXPECT_EQ(Get("Software\\Ovra\\Game", "Name", &type), std::string("\x82\xA0 \"q\" \\\0", 9));
    EXPECT_EQ(type, REG_SZ);
    // The dword 0000002a is stored low byte first.
    EXPECT_EQ(Get("Software\\Ovra\\Game", "Score", &type), std::string("\x2a\0\0\0", 4));
    EXPECT_EQ(type, REG_DWORD);
    // The backslash at the end of the line carries the hex list on to the next one.
    EXPECT_EQ(Get("Software\\Ovra\\Game", "Blob", &type), std::string("\x01\x02\x03\xff", 4));
    EXPECT_EQ(type, REG_BINARY);
    // Type 1 is REG_SZ, so the UTF-16 units 0041, 0042 and 0000 are converted to text, unlike the
    // untyped hex of Blob.
    EXPECT_EQ(Get("Software\\Ovra\\Game", "Wide"), std::string("AB\0", 3));
    EXPECT_FALSE(store->KeyExists("Software\\Other"));
}

TEST_F(WineImport, FilesThatAreNotWineRegistriesAreRefused) {
    struct Row {
        const char* what;
        const char* text;
    };
    for (auto [what, text] : std::initializer_list<Row>{
             {"no header", "[Software\\\\Ovra]\n"},
             {"bad dword", "WINE REGISTRY Version 2\n[Software\\\\Ovra\\\\G]\n\"a\"=dword:xyz\n"},
             {"bad type", "WINE REGISTRY Version 2\n[Software\\\\Ovra\\\\G]\n\"a\"=hex(zz):00\n"},
             {"open string", "WINE REGISTRY Version 2\n[Software\\\\Ovra\\\\G]\n\"a\"=\"abc\n"}}) {
        std::string error;
        EXPECT_EQ(ImportWineRegistry(text, *store, 932, error), -1) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
    std::string error;
    EXPECT_EQ(ImportWineRegistryFile(dir + "/missing.reg", *store, 932, error), -1);
}

}  // namespace
