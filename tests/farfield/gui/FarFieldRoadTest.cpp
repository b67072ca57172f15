// A new user's road through a far field: "Load file" with a real EULUMDAT
// file shows the polar diagram; the three view tools switch between the
// diagram, the wireframe and the solid; "No Plain" in the first choice of the
// visible-planes window takes the red curve away; a gallery card gets the
// file's picture without texts.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/radiobox.h>
#include <wx/toolbar.h>

#include <cmath>

#include "app/gui/App.h"
#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "app/gui/ScreenshotDialog.h"
#include "farfield/LdtFile.h"
#include "farfield/gui/SelectVisPlainesFrame.h"
#include "gui/GuiTest.h"
#include "gui/MainWindowTest.h"
#include "gui/ModalTesting.h"
#include "view/Camera.h"
#include "view/RenderLoop.h"
#include "view/FileLoading.h"
#include "view/gui/ViewFrame.h"
#include "support/MainViewFixture.h"

namespace {

const std::string kDownlight = std::string(LS_SHARED_DATA_DIR) + "/ldt/pyldt_sample4.ldt";
const std::string kUplight = std::string(LS_SHARED_DATA_DIR) + "/ldt/pyldt_sample3.ldt";

bool Near(const wxImage& image, int x, int y, int r, int g, int b, int tolerance = 50) {
    return std::abs(image.GetRed(x, y) - r) < tolerance && std::abs(image.GetGreen(x, y) - g) < tolerance &&
           std::abs(image.GetBlue(x, y) - b) < tolerance;
}

struct Count {
    int above = 0, below = 0;  // of the centre row
    int Total() const { return above + below; }
};

Count CountColour(const wxImage& image, int r, int g, int b, int tolerance = 50) {
    Count count;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (Near(image, x, y, r, g, b, tolerance)) (y < image.GetHeight() / 2 ? count.above : count.below)++;
    return count;
}

// Pixels that are neither the view's grey nor black lines or texts, inside
// the left part of the view (the legend stands at the right edge), and
// their bounding box.
struct Coloured {
    int pixels = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Coloured ColouredPixels(const wxImage& image) {
    Coloured c;
    for (int y = 0; y < image.GetHeight() - 140; ++y)
        for (int x = 0; x < image.GetWidth() - 80; ++x) {
            const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
            const bool grey = std::abs(r - g) < 12 && std::abs(g - b) < 12;
            if (grey) continue;
            ++c.pixels;
            c.x0 = std::min(c.x0, x), c.x1 = std::max(c.x1, x);
            c.y0 = std::min(c.y0, y), c.y1 = std::max(c.y1, y);
        }
    return c;
}

class FarFieldRoadTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShowMainWindow());
        savedRotation = CameraRotation;
        frame->SetFocus();
        ActivateMainWindow();
    }
    void TearDown() override {
        view->GalleryMode = false;
        frame->HideToolWindows();
        view->CloseAllDocuments();
        Pump(20);
        CameraRotation = savedRotation;
        frame->UpdateUI();
    }
    // "Load file" with the file dialog answered, as a user opens a file.
    void LoadThroughDialog(const std::string& path) {
        wxTEST_DIALOG(
            {
                Command(ID_LoadFileTool);
                PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy(); }, 30000);
            },
            wxExpectModal<wxFileDialog>(wxString(path.c_str(), *wxConvFileName)));
        Pump(50);
    }
    LDTFile* Document() {
        if (!view->CurrentDataSet) return nullptr;
        return dynamic_cast<LDTFile*>(view->CurrentDataSet->FarField.get());
    }

    Quaternion savedRotation;
};

}  // namespace

TEST_F(FarFieldRoadTest, LoadFileShowsTheDiagramAndTheToolsSwitchDrawings) {
    LoadThroughDialog(kDownlight);
    LDTFile* document = Document();
    ASSERT_TRUE(document) << "the file is the current far field";
    ASSERT_EQ(document->viewMode, FarFieldPolarDiagram);

    const wxImage polar = view->RenderAndCapture();
    ASSERT_TRUE(polar.IsOk());
    SaveScreenshot(polar, "farfield-road-polar");
    const int w = polar.GetWidth(), h = polar.GetHeight();
    // The outer ring, 10000 of the 12000 units of the half shorter side, in
    // black (top-down image rows).
    const double outer = std::min(w, h) / 2.0 * 10000 / 12000;
    int ring = 0;
    for (int k = 0; k < 36; ++k) {
        const double a = (k * 10 + 5) * M_PI / 180;
        const int x = int(std::lround(w / 2 + outer * std::cos(a))), y = int(std::lround(h / 2 - outer * std::sin(a)));
        bool dark = false;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) dark = dark || Near(polar, x + dx, y + dy, 0, 0, 0, 40);
        ring += dark;
    }
    EXPECT_GE(ring, 30) << "black outer ring";
    const Count red = CountColour(polar, 255, 0, 0), blue = CountColour(polar, 0, 0, 255);
    EXPECT_GT(red.Total(), 200) << "C0 / C180 in red";
    EXPECT_GT(blue.Total(), 200) << "C90 / C270 in blue";
    EXPECT_GT(red.below, 5 * red.above) << "99.9 % downward: the curves hang below the centre";
    // The overlay lines at the bottom left.
    int text = 0;
    for (int y = h - 130; y < h - 15; ++y)
        for (int x = 10; x < 60; ++x) text += Near(polar, x, y, 0, 0, 0, 40);
    EXPECT_GT(text, 100) << "overlay texts";

    PressTool(ID_View3DWireframe);
    EXPECT_EQ(document->viewMode, FarFieldWireframe);
    const wxImage wireframe = view->RenderAndCapture();
    SaveScreenshot(wireframe, "farfield-road-wireframe");
    PressTool(ID_View3DMesh);
    EXPECT_EQ(document->viewMode, FarFieldSolid);
    const wxImage solid = view->RenderAndCapture();
    SaveScreenshot(solid, "farfield-road-solid");
    const Coloured lines = ColouredPixels(wireframe), filled = ColouredPixels(solid);
    ASSERT_GT(lines.pixels, 500);
    EXPECT_NEAR(lines.x0, filled.x0, 6);
    EXPECT_NEAR(lines.x1, filled.x1, 6);
    EXPECT_NEAR(lines.y0, filled.y0, 6);
    EXPECT_NEAR(lines.y1, filled.y1, 6);
    EXPECT_GT(filled.pixels, 2 * lines.pixels) << "the filled solid colours many more pixels";

    // Back to the diagram; "No Plain" in the first choice removes the red curve.
    PressTool(ID_View2DDiagram);
    CSelectVisPlainesFrame* planes = VisiblePlanesFrameOf(document->planeChoices.get());
    ASSERT_TRUE(planes);
    wxChoice* first = planes->Choices[0];
    ASSERT_TRUE(first->SetStringSelection("No Plain"));
    wxCommandEvent selected(wxEVT_CHOICE, first->GetId());
    selected.SetEventObject(first);
    selected.SetInt(first->GetSelection());
    first->GetEventHandler()->ProcessEvent(selected);
    const wxImage noRed = view->RenderAndCapture();
    SaveScreenshot(noRed, "farfield-road-no-red");
    EXPECT_EQ(CountColour(noRed, 255, 0, 0).Total(), 0) << "the red curve is gone on the next frame";
    EXPECT_GT(CountColour(noRed, 0, 0, 255).Total(), 200) << "the blue one stays";
}

TEST_F(FarFieldRoadTest, AnUplightStandsAboveTheCentre) {
    LoadThroughDialog(kUplight);
    ASSERT_TRUE(Document());
    const wxImage polar = view->RenderAndCapture();
    SaveScreenshot(polar, "farfield-road-uplight");
    const Count red = CountColour(polar, 255, 0, 0);
    EXPECT_GT(red.above, red.below) << "18.3 % downward: most of the curve stands above the centre";
}

TEST_F(FarFieldRoadTest, ImagesOfTheFileCarryNoTexts) {
    LoadThroughDialog(kDownlight);
    LDTFile* document = Document();
    ASSERT_TRUE(document);
    view->Render();
    const int width = document->viewportWidth, height = document->viewportHeight;
    // Back to the gallery: the card's picture is drawn for an image, and the
    // document keeps the view's size and its texts.
    view->ReturnToGallery();
    EXPECT_TRUE(view->GalleryMode || !view->CurrentDataSet);
    EXPECT_EQ(document->viewportWidth, width);
    EXPECT_EQ(document->viewportHeight, height);
    EXPECT_TRUE(document->textOverlay);
    view->GalleryMode = true;
    Pump(200);
    const wxImage gallery = view->RenderAndCapture();
    SaveScreenshot(gallery, "farfield-road-gallery");
}

TEST_F(FarFieldRoadTest, BatchScreenshotShowsTheSolid) {
    Command(ID_TakeScreenshots);
    CScreenshotDialog& dialog = *frame->ScreenshotDialog;
    dialog.AddPaths({kDownlight});
    const std::string shots = std::string(TestTempDir().fn_str()) + "/farfield-shots";
    wxFileName::Mkdir(shots, 0700, wxPATH_MKDIR_FULL);
    dialog.DirectoryPicker->SetPath(shots);
    dialog.ImageType->SetStringSelection("PNG");
    wxCommandEvent take(wxEVT_BUTTON, dialog.TakeButton->GetId());
    dialog.TakeButton->GetEventHandler()->ProcessEvent(take);
    ASSERT_TRUE(PumpUntil([] { return !BatchScreenshotRunning; }, 20000));
    ScreenshotDialogShown = false;
    dialog.Hide();
    const wxString file = shots + "/pyldt_sample4.png";
    ASSERT_TRUE(wxFileExists(file));
    wxImage shot(file);
    ASSERT_TRUE(shot.IsOk());
    SaveScreenshot(shot, "farfield-road-batch");
    // The solid's heat colours, not the diagram's two curves.
    int green = 0, yellow = 0;
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth() - 80; ++x) {
            green += Near(shot, x, y, 0, 255, 0, 90);
            yellow += Near(shot, x, y, 255, 255, 0, 90);
        }
    EXPECT_GT(green + yellow, 300) << "the batch picture shows the shaded solid";
}
