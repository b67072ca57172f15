// The small canvases beside the main view: they draw with the view's one
// context and the one camera, and filter views list themselves while open.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <wx/minifram.h>
#include <wx/sizer.h>

#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "gui/GuiTest.h"
#include "support/MainViewFixture.h"
#include "rayfile/RayFileDocument.h"
#include "core/Settings.h"
#include "view/Camera.h"
#include "view/DataSet.h"
#include "view/ViewInput.h"
#include "view/gui/FilterViews.h"
#include "view/gui/ViewFrame.h"

namespace {
// The same ten-thousand-ray cylinder file that LoadFilteredTwice filters.
const std::string kCylinder = std::string(LS_SHARED_DATA_DIR) + "/rays/tm25_Cyl10k.1.ray";

// Each test opens the main view. Teardown closes every filter view, pumps events, then closes the
// data set.
class FilterViewsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(ShowMainView(view, false)); }
    void TearDown() override {
        while (!FilterViewList::Frames().empty()) FilterViewList::Frames().front()->Close(true);
        Pump(20);
        view->CloseCurrentDataSet();
    }
    // A frame with one canvas, shown and laid out.
    FilterGLCanvas* ShowCanvasFrame(wxMiniFrame*& frame) {
        // A 240 by 200 mini frame owned by the main frame, with the canvas filling it.
        frame = new wxMiniFrame(MainFrame, wxID_ANY, "canvas", wxDefaultPosition, wxSize(240, 200));
        auto* canvas = new FilterGLCanvas(frame, view, "FilterGLCanvas");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(canvas, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        // The wait gives the canvas a real client size; its result is not checked.
        PumpUntil([&] { return canvas->IsShownOnScreen() && canvas->GetClientSize().x > 10; });
        return canvas;
    }
    // Loads the cylinder and filters it twice: every ray with x >= 0, then
    // every ray with y >= 0 of those.
    DataSet* LoadFilteredTwice() {
        if (!view->LoadFile(kCylinder, RenderedRayBudget.load())) return nullptr;
        DataSet* dataSet = view->CurrentDataSet;
        for (int axis : {0, 1}) {
            FilterState box;
            box.flags = BoxFilter;
            box.boxCenter[axis] = 500;
            // A centre of 500 with a half size of 500 spans 0 to 1000 along the chosen axis.
            for (float& h : box.boxHalfSize) h = 500;
            // The filter runs with the view's GL context current.
            view->SetCurrent(*view->Context());
            dataSet->ApplyFilter(&box);
        }
        return dataSet;
    }

    CViewFrame* view = nullptr;
};
}  // namespace

TEST_F(FilterViewsTest, ACanvasPaintedBeforeItsSizeEventStillHasAViewport) {
    wxMiniFrame* frame = nullptr;
    FilterGLCanvas* canvas = ShowCanvasFrame(frame);
    // As if the paint came first: no size seen yet.
    canvas->Width = canvas->Height = 0;
    canvas->Render();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_GE(viewport[2], 1);
    EXPECT_GE(viewport[3], 1);
    EXPECT_EQ(viewport[2], canvas->GetClientSize().x);
    EXPECT_TRUE(canvas->GLInitialised);
    frame->Destroy();
    Pump(20);
}

TEST_F(FilterViewsTest, DraggingInASmallCanvasTurnsTheSharedCameraButTheWheelDoesNothing) {
    wxMiniFrame* frame = nullptr;
    FilterGLCanvas* canvas = ShowCanvasFrame(frame);
    const Quaternion before = CameraRotation;
    const float zoom = CameraZoom;
    // Three motion events with the left button held move 10 pixels left each; the shared camera
    // turns.
    for (int x : {100, 90, 80}) {
        wxMouseEvent drag(wxEVT_MOTION);
        drag.SetPosition(wxPoint(x, 50));
        drag.SetLeftDown(true);
        canvas->GetEventHandler()->ProcessEvent(drag);
    }
    const Quaternion after = CameraRotation;
    EXPECT_FALSE(after.x == before.x && after.y == before.y && after.z == before.z && after.w == before.w)
        << "the one camera turned";
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // One wheel notch of 120; this canvas leaves the zoom unchanged.
    wheel.m_wheelRotation = 120;
    canvas->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(CameraZoom, zoom);
    // Resets the shared rotation to the isometric one, because the drag changed it for later
    // tests.
    CameraRotation = IsometricCameraRotation();
    frame->Destroy();
    Pump(20);
}

TEST_F(FilterViewsTest, AFilterViewShowsItsStepAndLeavesTheListWhenClosed) {
    DataSet* dataSet = LoadFilteredTwice();
    ASSERT_TRUE(dataSet);
    const auto history = dataSet->GetFilterHistory();
    ASSERT_EQ(history.size(), 2u);
    // The second step filters the first step's result, so it keeps fewer rays.
    ASSERT_GT(history[0].resultRayCount, history[1].resultRayCount);

    std::vector<CFilterViewFrame*> frames;
    // Steps 1, 2 and 2: two frames show the same step, and the list keeps all three.
    for (int step : {1, 2, 2})
        frames.push_back(new CFilterViewFrame(MainFrame, dataSet->Id, step, "text", wxDefaultPosition, wxSize(300, 250),
                                              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT));
    for (CFilterViewFrame* frame : frames) frame->Show();
    EXPECT_EQ(frames[0]->GetTitle(), wxString::FromUTF8(FilterViewTitle(history[0])));
    EXPECT_EQ(frames[1]->GetTitle(), wxString::FromUTF8(FilterViewTitle(history[1])));
    EXPECT_TRUE(frames[1]->GetTitle().Contains(wxString::Format("Ray count = %d]", history[1].resultRayCount)));
    ASSERT_TRUE(frames[0]->Canvas->VertexData) << "a step of a ray file shows its preview";
    // The preview holds at most 5000 primitives.
    EXPECT_LE(frames[0]->Canvas->VertexData->PrimitiveCount(), 5000u);
    ASSERT_EQ(FilterViewList::Frames().size(), 3u);

    frames[1]->Close();
    Pump(20);
    // Closing the middle frame removes only that frame, and the remaining two keep their order.
    ASSERT_EQ(FilterViewList::Frames().size(), 2u);
    EXPECT_EQ(FilterViewList::Frames()[0], frames[0]);
    EXPECT_EQ(FilterViewList::Frames()[1], frames[2]);
    // RenderAll initialises GL for each listed canvas once it is on screen.
    PumpUntil([&] { return frames[2]->Canvas->IsShownOnScreen(); });
    FilterViewList::RenderAll();
    EXPECT_TRUE(frames[0]->Canvas->GLInitialised);
    EXPECT_TRUE(frames[2]->Canvas->GLInitialised);

    // HideAll and ShowAll act on every listed frame.
    FilterViewList::HideAll();
    EXPECT_FALSE(frames[0]->IsShown());
    FilterViewList::ShowAll();
    EXPECT_TRUE(frames[2]->IsShown());
}
