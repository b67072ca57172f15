/*
 * Turns the key definitions from ViewAccelerators() into a wx accelerator table and puts it on a
 * window. For any window other than the main window, it also forwards the table's commands to the
 * main window.
 */
#include "app/gui/ViewAccelerators.h"

#include <wx/window.h>

#include <vector>

#include "app/MainMenus.h"
#include "app/gui/App.h"
#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"

wxAcceleratorTable ViewAcceleratorTable() {
    std::vector<wxAcceleratorEntry> entries;
    for (const AcceleratorDef& a : ViewAccelerators()) {
        // Any key other than F12 maps to the letter i, upper or lower case as upperCase says.
        const int key = a.key == AccelKey::F12 ? int(WXK_F12) : (a.upperCase ? 'I' : 'i');
        entries.emplace_back(a.shift ? wxACCEL_SHIFT : wxACCEL_NORMAL, key, WxId(a.id));
    }
    return wxAcceleratorTable(int(entries.size()), entries.data());
}

void InstallViewAccelerators(wxWindow* window) {
    if (!window) return;
    window->SetAcceleratorTable(ViewAcceleratorTable());
    // The main window handles these commands itself, so it needs no forwarding.
    if (window == MainFrame) return;
    for (CommandId id : {ID_GalleryKey, ID_IntensityKey}) {
        window->Bind(
            wxEVT_MENU,
            [](wxCommandEvent& event) {
                // Without a main window, the key is dropped.
                if (!MainFrame) return;
                wxCommandEvent forwarded(wxEVT_MENU, event.GetId());
                MainFrame->GetEventHandler()->ProcessEvent(forwarded);
            },
            WxId(id));
    }
}
