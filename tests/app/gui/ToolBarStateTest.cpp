// The tool bar after the far field shown as a solid is closed with the
// view's close button: the solid tool is neither pressed nor drawn pressed
// under its disabled look; the tool bar is back as it starts.
#include <gtest/gtest.h>

#include <wx/image.h>
#include <wx/toolbar.h>

#include <dlfcn.h>

#include <algorithm>
#include <string>

#include "app/gui/CommandIds.h"
#include "view/FileLoading.h"
#include "support/MainViewFixture.h"

namespace {
const std::string kSample2 = std::string(LS_SHARED_DATA_DIR) + "/ldt/pyldt_sample2.ldt";

// The place of the tool's button on the tool bar, asked of GTK itself (wx
// does not tell it on GTK).
wxRect ToolRect(wxToolBar* bar, CommandId id) {
    using NthItem = void* (*)(void*, int);
    using Translate = int (*)(void*, void*, int, int, int*, int*);
    using Allocated = int (*)(void*);
    auto nthItem = reinterpret_cast<NthItem>(dlsym(RTLD_DEFAULT, "gtk_toolbar_get_nth_item"));
    auto translate = reinterpret_cast<Translate>(dlsym(RTLD_DEFAULT, "gtk_widget_translate_coordinates"));
    auto width = reinterpret_cast<Allocated>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
    auto height = reinterpret_cast<Allocated>(dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_height"));
    if (!nthItem || !translate || !width || !height) {
        ADD_FAILURE() << "GTK's tool bar functions";
        return {};
    }
    void* item = nthItem(bar->GTKGetToolbar(), bar->GetToolPos(WxId(id)));
    int x = 0, y = 0;
    if (!item || !translate(item, bar->GetHandle(), 0, 0, &x, &y)) return {};
    return wxRect(x, y, width(item), height(item));
}

// The tool's button as the screen shows it, without its picture: the
// frame and background a pressed button is drawn with, along its left edge.
wxImage ButtonEdge(const wxImage& screen, wxToolBar* bar, const wxRect& tool) {
    const wxPoint origin = bar->GetScreenPosition();
    return screen.GetSubImage(wxRect(origin.x + tool.x, origin.y + tool.y, 3, tool.height));
}

wxImage Screen(const wxString& name) {
    const wxString path = SaveScreenScreenshot(name);
    wxImage image;
    if (!path.empty()) image.LoadFile(path, wxBITMAP_TYPE_PNG);
    return image;
}

bool SameEdge(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

// Whether the two tools' buttons are drawn alike, once GTK has drawn the
// tool bar's latest state (it draws at its next frame, later under load):
// screens are taken until they are as `alike` says, for a few seconds.
bool DrawnAlike(wxToolBar* bar, const wxRect& a, const wxRect& b, bool alike, const wxString& name) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        Pump(50);
        const wxImage screen = Screen(name);
        if (SameEdge(ButtonEdge(screen, bar, a), ButtonEdge(screen, bar, b)) == alike) return true;
    }
    return false;
}
}  // namespace

TEST(ToolBarState, ClosedSolidLeavesItsToolUnpressed) {
    CViewFrame* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowMainView(view, false));
    CMainFrame* frame = MainFrame;
    wxToolBar* bar = frame->GetToolBar();
    ActivateMainWindow();
    view->QueueFiles({kSample2});
    ASSERT_TRUE(PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy() && view->CurrentDataSet; }, 30000));
    bar->ToggleTool(WxId(ID_View3DMesh), true);
    wxCommandEvent solid(wxEVT_MENU, WxId(ID_View3DMesh));
    solid.SetInt(1);
    frame->ProcessWindowEvent(solid);
    frame->UpdateUI();
    ASSERT_TRUE(bar->GetToolState(WxId(ID_View3DMesh)));
    ASSERT_TRUE(bar->GetToolEnabled(WxId(ID_View3DMesh)));

    const wxRect mesh = ToolRect(bar, ID_View3DMesh), wireframe = ToolRect(bar, ID_View3DWireframe);
    ASSERT_GT(mesh.height, 8);
    ASSERT_EQ(mesh.GetSize(), wireframe.GetSize());
    ASSERT_TRUE(DrawnAlike(bar, mesh, wireframe, false, "toolbar-solid-shown"))
        << "a pressed tool is drawn apart from a released one";

    view->ClickCloseButton();
    // The main window takes the change at its next idle update.
    ASSERT_TRUE(PumpUntil([&] { return !view->CurrentDataSet && !bar->GetToolEnabled(WxId(ID_View3DMesh)); }));
    EXPECT_FALSE(bar->GetToolState(WxId(ID_View3DMesh)));
    EXPECT_FALSE(bar->GetToolState(WxId(ID_View3DWireframe)));
    EXPECT_TRUE(bar->GetToolState(WxId(ID_View2DDiagram))) << "as the tool bar starts";
    for (CommandId id : {ID_View2DDiagram, ID_View3DWireframe, ID_View3DMesh})
        EXPECT_FALSE(bar->GetToolEnabled(WxId(id)));
    EXPECT_TRUE(DrawnAlike(bar, mesh, wireframe, true, "toolbar-solid-closed"))
        << "the closed solid's tool is drawn as the released tool beside it";
}
