#pragma once
#include <string>
#include <vector>

// The game library's folder browser, without its drawing: the sub-folders of
// the current folder, sorted by name, after a ".." entry while there is a
// folder above. Return on an entry enters it ("..": goes up); the player
// then chooses the current folder as a game's. Hidden folders (a name that
// starts with '.') are not listed.
class FolderBrowser {
public:
    struct Entry {
        std::string name;  // ".." or the sub-folder's name
        bool up = false;
    };

    // Starts in `folder` (made absolute); a folder that cannot be read is
    // listed empty with Error() saying why.
    explicit FolderBrowser(const std::string& folder);

    const std::string& Folder() const { return folder_; }  // absolute, no trailing '/' but "/"
    const std::vector<Entry>& Entries() const { return entries_; }
    // Why the folder could not be listed ("" when it could).
    const std::string& Error() const { return error_; }

    // The selected entry (-1: none, the folder is empty and has no "..").
    int Selected() const { return selected_; }
    void Select(int index);
    // Moves the selection by `step`, kept within the list; false when it did not move.
    bool Move(int step);
    // Enters the selected entry; false (nothing changes) when there is none.
    bool EnterSelected();
    // Goes to the folder above, with the folder left selected; false at the top.
    bool Up();
    // Goes to `folder`.
    void Open(const std::string& folder);

private:
    void List();
    std::string folder_;
    std::vector<Entry> entries_;
    std::string error_;
    int selected_ = -1;
};
