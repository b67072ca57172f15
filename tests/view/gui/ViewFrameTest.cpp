// The 3D view inside the real main window: GL set-up, a ray file drawn in
// each mode with its legend and text, frames read back before the swap,
// batch screenshots, the memory warning, resting between frames and the
// context let go when every file is closed.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "app/gui/App.h"
#include "app/gui/MainFrame.h"
#include "gui/GuiTest.h"
#include "support/MainViewFixture.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFileFixtures.h"
#include "core/Settings.h"
#include "support/Fakes.h"
#include "ui/gui/ProgressDialogs.h"
#include "view/gui/FilterViews.h"
#include "view/gui/ViewFrame.h"

namespace {
// Rays from a disc of radius 5 in z = 0 into a cone about +z, with fluxes
// spread over two decades: a picture with lines, points and colours.
std::string WriteDiscFile(const std::string& path, int count) {
    std::vector<Ray> rays;
    double fluxSum = 0;
    for (int i = 0; i < count; ++i) {
        const double angle = i * 2.399963229728653;  // golden angle
        const double r = 5.0 * std::sqrt((i + 0.5) / count);
        const double tilt = 0.5 * std::sqrt((i % 97) / 97.0);
        Ray ray;
        ray.x = float(r * std::cos(angle));
        ray.y = float(r * std::sin(angle));
        ray.z = 0;
        ray.l = float(std::sin(tilt) * std::cos(angle));
        ray.m = float(std::sin(tilt) * std::sin(angle));
        ray.n = float(std::cos(tilt));
        ray.flux = float(0.01 + 0.99 * (i % 100) / 99.0);
        fluxSum += ray.flux;
        rays.push_back(ray);
    }
    DatHeader header;
    header.magic = ZemaxMagic;
    header.rayCount = count;
    header.flux = float(fluxSum);
    header.unitCode = ZemaxMillimetre;
    WriteBytes(path, HeaderBytes(header) + RecordBytes(rays));
    return path;
}

bool IsGrey(const wxImage& image, int x, int y, int tolerance = 6) {
    return std::abs(image.GetRed(x, y) - 127) <= tolerance && std::abs(image.GetGreen(x, y) - 127) <= tolerance &&
           std::abs(image.GetBlue(x, y) - 127) <= tolerance;
}

int CountPixels(const wxImage& image, const std::function<bool(int, int)>& keep) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (keep(x, y)) ++count;
    return count;
}

int DifferingPixels(const wxImage& a, const wxImage& b) {
    if (a.GetSize() != b.GetSize()) return -1;
    return CountPixels(a, [&](int x, int y) {
        return std::abs(a.GetRed(x, y) - b.GetRed(x, y)) + std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)) +
                   std::abs(a.GetBlue(x, y) - b.GetBlue(x, y)) >
               30;
    });
}

// Pixels of the ray picture (the middle of the view, away from the legend
// and the text) that are saturated colours, or near black.
int ColouredPixels(const wxImage& image) {
    const int w = image.GetWidth(), h = image.GetHeight();
    return CountPixels(image, [&](int x, int y) {
        if (x < w / 4 || x > 3 * w / 4 || y < h / 8 || y > 3 * h / 4) return false;
        const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
        return std::max({r, g, b}) - std::min({r, g, b}) > 100;
    });
}
int BlackPixels(const wxImage& image) {
    const int w = image.GetWidth(), h = image.GetHeight();
    return CountPixels(image, [&](int x, int y) {
        if (x < w / 4 || x > 3 * w / 4 || y < h / 8 || y > 3 * h / 4) return false;
        return image.GetRed(x, y) < 30 && image.GetGreen(x, y) < 30 && image.GetBlue(x, y) < 30;
    });
}

class FakeClock final : public IFrameClock {
public:
    int64_t Ticks() override { return now; }
    int64_t TicksPerSecond() override { return 1000; }
    int64_t now = 0;
};

class FakeMemory final : public IMemoryProbe {
public:
    int64_t AvailableBytes() override { return bytes; }
    int64_t bytes = int64_t(50) << 20;
};

class ViewFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShowMainView(view));
        dir = std::string(TestTempDir().fn_str());
    }
    void TearDown() override {
        view->CloseCurrentDataSet();
        ASSERT_EQ(OpenDocuments->Count(), 0u) << "a test left a data set open";
    }
    bool Load(const std::string& path) { return view->LoadFile(path, RenderedRayBudget.load()); }

    CViewFrame* view = nullptr;
    std::string dir;
};
}  // namespace

TEST_F(ViewFrameTest, GlIsSetUpWithADepthBuffer) {
    ASSERT_TRUE(view->Context());
    ASSERT_TRUE(view->SetCurrent(*view->Context()));
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    GLint frontFace = 0, shading = 0;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glGetIntegerv(GL_SHADE_MODEL, &shading);
    EXPECT_EQ(frontFace, GL_CW);
    EXPECT_EQ(shading, GL_SMOOTH);
    EXPECT_NE(OpenDocuments, nullptr) << "the view made the registry";
}

TEST_F(ViewFrameTest, ALoadedRayFileIsDrawnInEachMode) {
    const wxImage empty = view->RenderAndCapture();
    ASSERT_TRUE(empty.IsOk());
    EXPECT_EQ(CountPixels(empty, [&](int x, int y) { return !IsGrey(empty, x, y); }), 0)
        << "with nothing loaded the view is plain grey";

    RecordingMessages messages;
    ASSERT_TRUE(Load(WriteDiscFile(dir + "/disc.dat", 4000)));
    ASSERT_TRUE(view->CurrentDataSet);
    EXPECT_EQ(view->Bounds.rayCount, 4000);
    EXPECT_EQ(MainFrame->GetCurrentDataSet(), view->CurrentDataSet);

    wxImage modes[3];
    const int codes[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        view->CurrentDataSet->SetDisplayMode(codes[i]);
        modes[i] = view->RenderAndCapture();
        ASSERT_TRUE(modes[i].IsOk());
        EXPECT_GT(CountPixels(modes[i], [&](int x, int y) { return !IsGrey(modes[i], x, y); }), 5000) << codes[i];
    }
    const wxImage &rays = modes[0], &points = modes[1], &colouredPoints = modes[2];
    EXPECT_GT(DifferingPixels(rays, points), 2000);
    EXPECT_GT(DifferingPixels(points, colouredPoints), 1000);
    EXPECT_GT(DifferingPixels(rays, colouredPoints), 2000);
    // Rays end in their flux colour; points show black starts; coloured
    // points show the colours at the starts.
    EXPECT_GT(ColouredPixels(rays), 1000);
    EXPECT_LT(ColouredPixels(points), ColouredPixels(colouredPoints) / 10);
    EXPECT_GT(BlackPixels(points), 1000);
    EXPECT_GT(ColouredPixels(colouredPoints), 1000);
    EXPECT_TRUE(messages.Texts().empty());
    SaveScreenshot(rays, "view-generated-rays");
}

TEST_F(ViewFrameTest, LegendRunsFromWhiteAtTheTopToBlackAndTextIsWritten) {
    ASSERT_TRUE(Load(WriteDiscFile(dir + "/legend.dat", 500)));
    const wxImage image = view->RenderAndCapture();
    const int w = image.GetWidth(), h = image.GetHeight();
    // The bar spans 64 pixels at the right edge, from 64 below the top to
    // 128 above the bottom; the labels start 60 pixels from the edge.
    const int x = w - 62;
    const int top = 66, bottom = h - 130;
    EXPECT_GT(image.GetRed(x, top), 220);
    EXPECT_GT(image.GetGreen(x, top), 220);
    EXPECT_GT(image.GetBlue(x, top), 220);
    EXPECT_LT(image.GetRed(x, bottom) + image.GetGreen(x, bottom) + image.GetBlue(x, bottom), 60);
    int previous = 3 * 255;
    for (int y = top; y <= bottom; y += 8) {
        const int brightness = image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
        EXPECT_LE(brightness, previous + 12) << "row " << y;
        previous = std::min(previous, brightness);
    }
    // The statistics lines in black at the bottom left.
    const int text = CountPixels(image, [&](int px, int py) {
        return px >= 40 && px < 400 && py > h - 100 && image.GetRed(px, py) < 40 && image.GetGreen(px, py) < 40 &&
               image.GetBlue(px, py) < 40;
    });
    EXPECT_GT(text, 200);
}

TEST_F(ViewFrameTest, FramesOfAnOddWidthAreReadWithoutSkew) {
    // The program maximises its window, and a window manager keeps a
    // maximised window at the screen's size whatever it is asked: the window
    // is given back its own size first. Each change reaches the view only
    // when the window manager has answered, in its own time.
    ASSERT_TRUE(PumpUntil([] { return MainFrame->IsMaximized(); })) << "the program maximises its window";
    MainFrame->Maximize(false);
    ASSERT_TRUE(PumpUntil([] { return !MainFrame->IsMaximized(); }));
    auto resize = [&](const wxSize& client) {
        MainFrame->SetClientSize(client);
        EXPECT_TRUE(PumpUntil([&] { return view->GetSize().x == client.x; }))
            << "the view is not " << client.x << " pixels wide";
    };
    // The file is loaded first: the loader yields, and a late answer of
    // the window manager would change the size between the choice of the
    // width and the capture.
    ASSERT_TRUE(Load(WriteDiscFile(dir + "/odd.dat", 300)));
    // A width whose rows of RGB bytes are no multiple of 4.
    for (int width = 641; width < 660; ++width) {
        resize(wxSize(width, 480));
        if ((view->GetClientSize().x * 3) % 4 != 0) break;
    }
    const int w = view->GetClientSize().x;
    ASSERT_NE((w * 3) % 4, 0);
    view->LayoutOverlays();
    const wxImage image = view->RenderAndCapture();
    ASSERT_EQ(image.GetWidth(), w);
    // The legend's left edge stands in the same column in every row.
    for (const int y : {80, image.GetHeight() / 2, image.GetHeight() - 140}) {
        int edge = -1;
        for (int x = w - 80; x < w; ++x)
            if (!IsGrey(image, x, y, 3)) {
                edge = x;
                break;
            }
        EXPECT_EQ(edge, w - 64) << "row " << y;
    }
    MainFrame->Maximize();
    EXPECT_TRUE(PumpUntil([&] { return MainFrame->IsMaximized() && view->GetSize().x > 660; }));
    view->LayoutOverlays();
}

TEST_F(ViewFrameTest, RealLightToolsFileInEachMode) {
    const std::string path = std::string(LS_SHARED_DATA_DIR) + "/rays/tm25_Cyl10k.1.ray";
    RecordingMessages messages;
    ASSERT_TRUE(Load(path));
    const struct {
        int mode;
        const char* name;
    } modes[] = {{1, "view-cyl10k-rays"}, {2, "view-cyl10k-points"}, {4, "view-cyl10k-coloured-points"}};
    for (const auto& m : modes) {
        view->CurrentDataSet->SetDisplayMode(m.mode);
        const wxImage image = view->RenderAndCapture();
        ASSERT_TRUE(image.IsOk());
        EXPECT_GT(CountPixels(image, [&](int x, int y) { return !IsGrey(image, x, y); }), 2000) << m.name;
        SaveScreenshot(image, m.name);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(ViewFrameTest, BatchScreenshotsEndEvenWhenTheLastFileFails) {
    RecordingMessages messages;
    CollectingLog log;
    const std::string shots = dir + "/shots";
    wxFileName::Mkdir(shots, 0700, wxPATH_MKDIR_FULL);
    WriteDiscFile(dir + "/first.dat", 200);
    WriteDiscFile(dir + "/second", 200);
    WriteBytes(dir + "/broken.dat", "not a ray file");
    view->ScreenshotFiles = {dir + "/first.dat", dir + "/second", dir + "/broken.dat"};
    view->ScreenshotDirectory = shots;
    view->ScreenshotFormat = "PNG";
    BatchScreenshotRunning = true;
    for (int step = 0; step < 20 && BatchScreenshotRunning; ++step) {
        bool more = false;
        view->IdleStep(more);
    }
    EXPECT_FALSE(BatchScreenshotRunning);
    EXPECT_EQ(view->CurrentDataSet, nullptr);
    EXPECT_TRUE(wxFileExists(shots + "/first.png"));
    EXPECT_TRUE(wxFileExists(shots + "/second.png")) << "a name without an extension keeps its name";
    EXPECT_FALSE(wxFileExists(shots + "/broken.png"));
    wxImage first(shots + "/first.png");
    ASSERT_TRUE(first.IsOk());
    EXPECT_EQ(first.GetSize(), view->GetClientSize());
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0].rfind("Failed to Load " + dir + "/broken.dat.\nFile type not supported", 0), 0u);
    BatchScreenshotRunning = false;
}

TEST_F(ViewFrameTest, LowMemoryWarnsAfterThirtySecondsOfRunning) {
    FakeClock clock;
    FakeMemory memory;
    view->SetPlatform(&clock, &memory);
    RecordingMessages messages;
    bool more = false;
    view->IdleStep(more);
    for (int second = 1; second <= 29; ++second) {
        clock.now += 1000;
        view->IdleStep(more);
    }
    EXPECT_TRUE(messages.Texts().empty());
    clock.now += 1500;
    view->IdleStep(more);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text,
              "You are running out of memory. This may cause program instability. Please free some memory.");
    EXPECT_EQ(messages.Messages()[0].caption, "Warning");
    EXPECT_EQ(view->MemoryWatch().interval, 60.0f);
    view->SetPlatform(nullptr, nullptr);
}

TEST_F(ViewFrameTest, RestsUntilTheUserMovesTheMouse) {
    FakeClock clock;
    view->SetPlatform(&clock, nullptr);
    bool more = true;
    view->IdleStep(more);  // the frame the new pacer owes
    view->IdleStep(more);
    EXPECT_FALSE(more) << "nothing changes: no spinning";

    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(wxPoint(40, 50));
    view->GetEventHandler()->ProcessEvent(move);
    EXPECT_EQ(view->MouseX, 40);
    EXPECT_EQ(view->MouseY, 50);
    view->IdleStep(more);
    EXPECT_TRUE(more) << "frames keep coming while the user works";
    clock.now += 2000;
    view->IdleStep(more);
    EXPECT_FALSE(more);
    view->SetPlatform(nullptr, nullptr);
}

TEST_F(ViewFrameTest, WithNoFileCurrentTheViewCountsTheOpenFiles) {
    ASSERT_TRUE(Load(WriteDiscFile(dir + "/one.dat", 100)));
    DataSet* first = view->CurrentDataSet;
    ASSERT_TRUE(Load(WriteDiscFile(dir + "/two.dat", 100)));
    view->ReturnToGallery();
    EXPECT_EQ(view->CurrentDataSet, nullptr);
    const wxImage image = view->RenderAndCapture();
    const int w = image.GetWidth(), h = image.GetHeight();
    // "There are 2 loaded files in the gallery." in black, centred.
    const int text = CountPixels(image, [&](int x, int y) {
        return std::abs(x - w / 2) < 250 && std::abs(y - h / 2) < 20 && image.GetRed(x, y) < 40;
    });
    EXPECT_GT(text, 100);
    EXPECT_EQ(CountPixels(image, [&](int x, int y) { return std::abs(y - h / 2) > 40 && !IsGrey(image, x, y); }), 0)
        << "nothing but the text";
    view->SetCurrentDataSet(first);
    view->CloseCurrentDataSet();
    view->SetCurrentDataSet(OpenDocuments->Entries.begin()->second);
}

// An operation the user follows in a dialog turns the event loop often; the
// view, which shows nothing new meanwhile, draws no frame for those turns (a
// frame of many rays costs more than a chunk of the work).
TEST_F(ViewFrameTest, NoFreshFrameForTheTurnsOfADialogsOperation) {
    ASSERT_TRUE(Load(WriteDiscFile(dir + "/disc.dat", 4000)));
    Pump(1200);  // past the second of frames that follows the user's last input
    auto framesOfTurns = [&](bool fromDialog) {
        const int64_t before = view->FramesDrawn;
        for (int i = 0; i < 10; ++i) {
            wxTheApp->CallAfter([] {});  // something to handle, as a gauge's update gives
            if (fromDialog) YieldFromDialogOperation();
            else wxTheApp->Yield(true);
        }
        return view->FramesDrawn - before;
    };
    EXPECT_GT(framesOfTurns(false), 0) << "a plain turn of the loop draws a frame";
    EXPECT_EQ(framesOfTurns(true), 0);
    EXPECT_FALSE(InsideDialogOperationYield());
}

// With no document left the GL context goes (the driver gives back what the
// last drawing of many rays kept in it) and the next frame makes a fresh
// one: the fonts, the legend, the overlays and a small canvas that draws
// with the view's context work in it as in the first.
TEST_F(ViewFrameTest, AfterCloseAllTheNextFileIsDrawnInAFreshContextAsBefore) {
    const std::string path = WriteDiscFile(dir + "/again.dat", 4000);
    struct Side {
        wxFrame* frame = new wxFrame(MainFrame, wxID_ANY, "side", wxDefaultPosition, wxSize(300, 300));
        ~Side() { frame->Destroy(); }
    } side;
    auto* canvas = new FilterGLCanvas(side.frame, view, "FilterGLCanvas");
    side.frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen() && canvas->GetClientSize().y > 100; }));
    auto sidePixels = [&] {
        canvas->Render();
        canvas->SetCurrent(*view->Context());
        const wxImage image = ReadCanvasPixels(canvas);
        return CountPixels(image, [&](int x, int y) {
            return std::abs(image.GetRed(x, y) - 77) > 2 || std::abs(image.GetGreen(x, y) - 102) > 2 ||
                   std::abs(image.GetBlue(x, y) - 153) > 2;
        });
    };
    wxImage first;
    int firstSide = 0;
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(Load(path));
        ASSERT_TRUE(view->MakeContextCurrent());
        DataSet& dataSet = *view->CurrentDataSet;
        canvas->SetVertexData(dataSet.RayDisplay.BuildSample(*dataSet.RayFile, *dataSet.RayFile->LoadRange(0, 4000)));
        // The canvas beside takes its zoom from the view's last frame: the
        // view draws the new file first, whether or not a frame came in
        // while the file loaded.
        const wxImage image = view->RenderAndCapture();
        const int drawnBeside = sidePixels();
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        if (cycle == 0) {
            first = image;
            firstSide = drawnBeside;
            EXPECT_GT(ColouredPixels(image), 1000);
            EXPECT_GT(drawnBeside, 500);
            SaveScreenshot(image, "view-before-close-all");
        } else {
            SaveScreenshot(image, "view-after-close-all-and-load");
            // Rays, legend, statistics text and close button as in the first context.
            EXPECT_LT(DifferingPixels(first, image), 20);
            EXPECT_NEAR(drawnBeside, firstSide, firstSide / 50 + 5)
                << "the canvas beside is " << canvas->GetClientSize().x << " x " << canvas->GetClientSize().y;
        }

        view->CloseAllDocuments();
        EXPECT_EQ(OpenDocuments->Count(), 0u);
        EXPECT_FALSE(view->Context()) << "no document left: the context went";
        EXPECT_FALSE(canvas->VertexData) << "the canvas's buffers went with it";
        const wxImage empty = view->RenderAndCapture();
        ASSERT_TRUE(view->Context()) << "the next frame made a fresh one";
        EXPECT_EQ(CountPixels(empty, [&](int x, int y) { return !IsGrey(empty, x, y); }), 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}
