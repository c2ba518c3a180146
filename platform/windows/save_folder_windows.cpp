// Whether a folder takes writes on Windows: a probe file is made there (and
// goes when its handle closes). The read-only attribute of a folder means
// nothing to Windows itself, so only a real write tells.
#include <windows.h>

#include "platform/shared/save_folder.h"
#include "platform/shared/temp_files.h"
#include "platform/windows/wide_text.h"

bool FolderTakesWrites(const std::string& folder) {
    std::string probe = folder.empty() ? std::string(".") : folder;
    if (probe.back() != '/') probe += '/';
    probe += EngineTempName();
    HANDLE h = CreateFileW(LongPathOf(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}
