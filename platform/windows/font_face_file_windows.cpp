// The font file opened by its UTF-16 name (OpenFileUtf8) and read by FreeType
// through a stream of its own, which FreeType closes with the face (or at once
// when the file is no font).
#include <cstdio>
#include <memory>

#include "platform/shared/font_face_file.h"
#include "platform/shared/utf8_file.h"

namespace {

unsigned long ReadFontStream(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                             unsigned long count) {
    std::FILE* file = static_cast<std::FILE*>(stream->descriptor.pointer);
    if (_fseeki64(file, static_cast<long long>(offset), SEEK_SET) != 0) return count == 0 ? 1 : 0;
    if (count == 0) return 0;
    return static_cast<unsigned long>(std::fread(buffer, 1, count, file));
}

void CloseFontStream(FT_Stream stream) {
    std::fclose(static_cast<std::FILE*>(stream->descriptor.pointer));
    delete stream;
}

}  // namespace

FT_Error OpenFontFaceFile(FT_Library library, const std::string& path, FT_Long index,
                          FT_Face* face) {
    if (library == nullptr) return FT_Err_Invalid_Library_Handle;
    std::FILE* file = OpenFileUtf8(path, "rb");
    if (file == nullptr) return FT_Err_Cannot_Open_Resource;
    if (_fseeki64(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return FT_Err_Cannot_Open_Stream;
    }
    const long long size = _ftelli64(file);
    if (size <= 0 || static_cast<unsigned long long>(size) > 0xffffffffull) {
        std::fclose(file);
        return FT_Err_Cannot_Open_Stream;
    }
    auto stream = std::make_unique<FT_StreamRec>();
    stream->size = static_cast<unsigned long>(size);
    stream->descriptor.pointer = file;
    stream->read = ReadFontStream;
    stream->close = CloseFontStream;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream.release();
    // From here FreeType owns the stream: it calls CloseFontStream with the
    // face's end, or before it returns when the file is no font.
    return FT_Open_Face(library, &args, index, face);
}
