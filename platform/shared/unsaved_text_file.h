#pragma once
#include <string>
#include <string_view>

#include "platform/locked_text_file.h"

// A settings file that lives only as long as the run: for a config folder the
// engine does not use (one others may write to), the game still gets working
// settings, and nothing reaches the disk.
class UnsavedTextFile final : public LockedTextFile {
public:
    Read ReadIfChanged(std::string& text, bool always) override {
        if (!written_) return Read::kMissing;
        if (!always) return Read::kUnchanged;
        text = text_;
        return Read::kText;
    }
    Aside SetAside(std::string_view, bool) override { return Aside::kMoved; }
    bool WithLock(const std::function<void()>& work) override {
        work();
        return true;
    }
    bool Replace(std::string_view text) override {
        text_ = std::string(text);
        written_ = true;
        return true;
    }

private:
    std::string text_;
    bool written_ = false;
};
