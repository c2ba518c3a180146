/*
 * Checks the path built for a screenshot from folder, game name and local time, and the folder
 * chosen from the environment. A name already taken gets a counter starting at 2, and a name that
 * cannot serve as a file name is altered or replaced by "game".
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/desktop/screenshot_name.h"

namespace {

TEST(ScreenshotName, NamedByGameAndTime) {
    struct Row {
        std::string game;
        std::set<std::string> existing;
        std::string expected;
    };
    const LocalTime t{2026, 12, 18, 23, 5, 9, 5};
    for (const Row& r : std::initializer_list<Row>{
             {"demo", {}, "/p/demo-20261218-230509.png"},
             {"demo", {"/p/demo-20261218-230509.png"}, "/p/demo-20261218-230509-2.png"},
             {"demo",
              {"/p/demo-20261218-230509.png", "/p/demo-20261218-230509-2.png"},
              "/p/demo-20261218-230509-3.png"},
             {"a/b", {}, "/p/a_b-20261218-230509.png"},
             {"..", {}, "/p/game-20261218-230509.png"},
             {"", {}, "/p/game-20261218-230509.png"},
         }) {
        // The callback answers from the set in the row, so no file is needed.
        std::string got = ScreenshotPath(
            "/p/", r.game, t, [&](const std::string& p) { return r.existing.count(p) != 0; });
        EXPECT_EQ(got, r.expected) << r.game;
    }
}

TEST(ScreenshotName, FolderFollowsXdg) {
    const char* old = std::getenv("XDG_PICTURES_DIR");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    setenv("XDG_PICTURES_DIR", "/pics", 1);
    EXPECT_EQ(ScreenshotFolder(), "/pics/Vomarin/");
    setenv("XDG_PICTURES_DIR", "relative", 1);  // not absolute: ignored
    // 18 is the length of the expected ending; what precedes it depends on the user's home.
    EXPECT_EQ(ScreenshotFolder().substr(ScreenshotFolder().size() - 18), "/Pictures/Vomarin/");
    if (old)
        setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_PICTURES_DIR");
}

}  // namespace
