#include <cstdlib>

#include <wx/app.h>

#include "app/gui/App.h"

wxIMPLEMENT_APP_NO_MAIN(CApp);

int main(int argc, char** argv) {
    // Debian's wx draws OpenGL through GLX only, so run on X11 (XWayland
    // under a Wayland session).
    setenv("GDK_BACKEND", "x11", 1);
    return wxEntry(argc, argv);
}
