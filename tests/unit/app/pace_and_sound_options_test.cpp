// The text speed, keep skipping after choices, the master volume and mute:
// the command line wins over the preferences, bad values are refused, and
// the volume's law is the game's own mixer lines'.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/player/player_sound.h"
#include "app/player/preferences.h"
#include "app/player/text_speed.h"
#include "tests/support/preferences_folder.h"

namespace {

TEST(TextSpeedNames, EveryStepReadsBackAndNothingElseIsOne) {
    struct Row {
        const char* name;
        std::optional<uint32_t> percent;
    };
    // Names match exactly, not by numeric value: "1.0" equals 1 but is refused, and so is "3",
    // which is no step. The percent 0 belongs to "instant" alone, so the text "0" is not a name
    // either.
    for (const Row& r : std::initializer_list<Row>{{"0.5", 50},
                                                   {"1", 100},
                                                   {"2", 200},
                                                   {"4", 400},
                                                   {"instant", 0},
                                                   {"3", std::nullopt},
                                                   {"1.0", std::nullopt},
                                                   {"0", std::nullopt},
                                                   {"Instant", std::nullopt},
                                                   {"", std::nullopt}}) {
        EXPECT_EQ(ParseTextSpeed(r.name), r.percent) << r.name;
        if (r.percent) {
            EXPECT_EQ(TextSpeedName(*r.percent), r.name);
        }
    }
    // The rows above are written by hand; this walks kTextSpeeds itself, so a step added there
    // without a name that parses back fails here.
    for (uint32_t p : kTextSpeeds) EXPECT_EQ(ParseTextSpeed(TextSpeedName(p)), p);
}

TEST(PlayerSoundGain, FollowsTheSquareLawAndMuteIsSilence) {
    struct Row {
        uint32_t percent;
        bool mute;
        double gain;
    };
    // The gain is the square of the fraction: 50 percent gives 0.5 * 0.5 = 0.25. Above 100 it
    // stays at 1.0, so 250 does not amplify, and mute gives 0 whatever the percent.
    for (const Row& r : std::initializer_list<Row>{{100, false, 1.0},
                                                   {50, false, 0.25},
                                                   {10, false, 0.01},
                                                   {0, false, 0.0},
                                                   {100, true, 0.0},
                                                   {250, false, 1.0}}) {
        // The comparison allows a few units of rounding, which 0.1 * 0.1 against 0.01 needs.
        EXPECT_DOUBLE_EQ(PlayerSoundGain({r.percent, r.mute}), r.gain) << r.percent;
    }
}

class PaceOptions : public PreferencesFolderTest {
protected:
    PaceOptions() : PreferencesFolderTest("vomarin_pace_options_") {}
};

TEST_F(PaceOptions, TheCommandLineWinsOverThePreferences) {
    // The unnamed stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(path_) << "[defaults]\ntext-speed = 4\nvolume = 30\nmute = yes\n"
                            "skip-after-choices = yes\n";
    std::string warning;
    Preferences p = Preferences::Load(path_, "demo-0123abcd", "/g/demo.ini", warning);
    ASSERT_EQ(warning, "");
    struct Row {
        std::vector<const char*> args;
        uint32_t textSpeed;
        uint32_t volume;
        bool mute;
        bool skipAfterChoices;
    };
    // A zero given on the command line is a value, not a gap: "instant" is 0 percent and must not
    // be filled with the file's 400, nor "--volume 0" with its 30.
    for (const Row& r : std::initializer_list<Row>{
             {{"vomarin"}, 400, 30, true, true},
             {{"vomarin", "--text-speed", "instant"}, 0, 30, true, true},
             {{"vomarin", "--text-speed", "1", "--volume", "80"}, 100, 80, true, true},
             {{"vomarin", "--volume", "0", "--mute"}, 400, 0, true, true},
             {{"vomarin", "--skip-after-choices"}, 400, 30, true, true},
         }) {
        std::string error;
        std::optional<Options> o =
            ParseOptions(int(r.args.size()), const_cast<char**>(r.args.data()), error);
        ASSERT_TRUE(o) << error;
        o->ApplyPreferences(p);
        // The argument counts 1, 3, 5, 4 and 2 all differ, so the printed number tells which row
        // failed.
        EXPECT_EQ(o->textSpeedPercent, r.textSpeed) << r.args.size();
        EXPECT_EQ(o->volumePercent, r.volume) << r.args.size();
        EXPECT_EQ(o->mute, r.mute) << r.args.size();
        EXPECT_EQ(o->skipAfterChoices, r.skipAfterChoices) << r.args.size();
    }
}

TEST_F(PaceOptions, PreferencesOutOfRangeAreNotUsed) {
    std::ofstream(path_) << "[defaults]\ntext-speed = 3\nvolume = 101\nmute = maybe\n";
    std::string warning;
    Preferences p = Preferences::Load(path_, "demo-0123abcd", "/g/demo.ini", warning);
    const char* args[] = {"vomarin"};
    std::string error;
    std::optional<Options> o = ParseOptions(1, const_cast<char**>(args), error);
    ASSERT_TRUE(o) << error;
    o->ApplyPreferences(p);
    // Unset must stay distinct from 0, which is a real choice for both the text speed and the
    // volume.
    EXPECT_EQ(o->textSpeedPercent, std::nullopt);
    EXPECT_EQ(o->volumePercent, std::nullopt);
    EXPECT_EQ(o->mute, std::nullopt);
}

TEST(PaceOptionValues, BadValuesAreRefused) {
    for (std::vector<const char*> args : std::initializer_list<std::vector<const char*>>{
             {"vomarin", "--text-speed", "8"},
             {"vomarin", "--text-speed"},
             {"vomarin", "--volume", "101"},
             {"vomarin", "--volume", "-5"},
             {"vomarin", "--volume", "loud"},
             {"vomarin", "--volume"},
         }) {
        std::string error;
        // Unlike the argv of main, the vector has no null entry after its last argument. For the
        // rows that end in a bare option, the count is all that tells the parser that no value
        // follows.
        EXPECT_FALSE(ParseOptions(int(args.size()), const_cast<char**>(args.data()), error))
            << args[1];
        EXPECT_NE(error, "") << args[1];
    }
}

}  // namespace
