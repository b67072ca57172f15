/*
 * Starts xdg-open asynchronously with the directory as a single argument; wxExecute returns 0 when
 * the process cannot be started, which is logged and reported as false.
 */
#include "app/gui/FileManager.h"

#include <wx/log.h>
#include <wx/utils.h>

bool CXdgOpenLauncher::OpenDirectory(const wxString& directory) {
    const wchar_t* argv[] = {L"xdg-open", directory.wc_str(), nullptr};
    if (wxExecute(argv, wxEXEC_ASYNC) == 0) {
        wxLogError("Cannot start xdg-open for %s", directory);
        return false;
    }
    return true;
}
