#pragma once
#include <wx/string.h>

// Opens a directory in the desktop's file manager.
class IFileManagerLauncher {
public:
    virtual ~IFileManagerLauncher() = default;
    // false when the file manager could not be started
    virtual bool OpenDirectory(const wxString& directory) = 0;
};

// Starts xdg-open with an argument vector (no shell, no quoting).
class CXdgOpenLauncher final : public IFileManagerLauncher {
public:
    bool OpenDirectory(const wxString& directory) override;
};
