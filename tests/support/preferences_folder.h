#pragma once
// A test's own preferences file: a fresh folder under the temp folder, named
// by `prefix` and the test (ctest runs tests side by side), removed after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "app/player/preferences.h"

class PreferencesFolderTest : public ::testing::Test {
protected:
    explicit PreferencesFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        namespace fs = std::filesystem;
        dir_ = (fs::temp_directory_path() /
                (prefix_ + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = PreferencesPath(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_, path_;

private:
    std::string prefix_;
};
