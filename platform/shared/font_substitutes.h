#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The table of faces that Linux lacks: a Windows face name (UTF-8) and the
// families to try in its place. Read from face_substitutes.txt files that users
// can extend; a few entries are built in so the default font slot works
// without any file.
class FaceSubstitutes {
public:
    FaceSubstitutes();
    // Adds the lines of a table text ("name = family, family"); later entries
    // replace earlier ones. Returns the number of entries read.
    int Parse(std::string_view text);
    // Reads a table file; false when it cannot be read.
    bool LoadFile(const std::string& path);
    // The families for a face name, empty when the table has none.
    const std::vector<std::string>& Lookup(std::string_view faceUtf8) const;
    // Key form of a name: ASCII case folded, full-width ASCII and the
    // ideographic space as their ASCII forms, outer spaces trimmed.
    static std::string Normalise(std::string_view utf8);

private:
    std::unordered_map<std::string, std::vector<std::string>> table_;
};
