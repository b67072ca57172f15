// The filter panel, the histogram window, the undo list and the history log
// as a user drives them, in the real windows under Xvfb: typing into the
// fields, the view's handles and aiming, "Filter", the histogram's markers,
// the undo list's steps and filter views, "Filter and Reload" and the
// history's links.
#include <algorithm>
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/valtext.h>

#include "gui/ModalTesting.h"

#include <cmath>
#include <regex>
#include <thread>

#include "app/gui/App.h"
#include "app/gui/CommandIds.h"
#include "app/gui/MainFrame.h"
#include "gui/GuiTest.h"
#include "gui/MainWindowTest.h"
#include "core/JobRegistry.h"
#include "rayfile/RayFileDocument.h"
#include "core/Settings.h"
#include "support/Fakes.h"
#include "tools/FilterPanelFields.h"
#include "tools/gui/CorrectRayFileDlg.h"
#include "tools/gui/FileHistoryLog.h"
#include "tools/gui/FileUndoListFrame.h"
#include "tools/gui/Histogram.h"
#include "tools/gui/RayFilterPanel.h"
#include "view/gl/SceneWidgetsGl.h"
#include "view/gl/ViewScene.h"
#include "view/gui/FilterViews.h"
#include "view/gui/ViewFrame.h"
#include "view/FileLoading.h"
#include "view/gui/ViewLoading.h"
#include "support/MainViewFixture.h"

namespace {
// A cylinder source of 10000 rays, whose fluxes span several decades.
const std::string kCylinder = std::string(LS_SHARED_DATA_DIR) + "/rays/tm25_Cyl10k.1.ray";
// A small Zemax file of 11 rays, each with the same flux.
const std::string kZemax = std::string(LS_SHARED_DATA_DIR) + "/rays/ansys_test_08_dat.DAT";

// UTF-8, so fields compare with plain std::string literals.
std::string Text(const wxTextCtrl* field) { return field->GetValue().utf8_string(); }

// The part of the screen a window covers, saved for a person to look at.
void SaveWindowShot(wxWindow* window, const wxString& name) {
    // Raising, updating and pumping first lets the window paint before the whole screen is
    // captured.
    window->Raise();
    window->Update();
    Pump(150);
    const wxString whole = SaveScreenScreenshot("screen-" + name);
    // An empty path means no screenshot was taken, so there is nothing to crop.
    if (whole.empty()) return;
    wxImage image(whole);
    if (!image.IsOk()) return;
    // The window's screen rectangle is clipped to the image, so a window partly off screen still
    // yields a valid crop.
    const wxRect area = window->GetScreenRect().Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    if (!area.IsEmpty()) SaveScreenshot(image.GetSubImage(area), name);
    // Only the cropped picture is kept.
    wxRemoveFile(whole);
}

class FilterPanelTest : public MainWindowTest {
protected:
    // The panel and histogram are the main window's own instances, created with it.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ShowMainWindow(false));
        panel = frame->FilterPanel;
        histogram = frame->Histogram;
        dir = std::string(TestTempDir().fn_str());
        ActivateMainWindow();
    }
    void TearDown() override {
        // Background jobs such as an export get up to 30 s to finish before their windows and data
        // sets are torn down.
        PumpUntil([] { return !JobRegistry::AnyJobRunning(); }, 30000);
        frame->HideToolWindows();
        panel->Reset();
        // A test may have removed the Intensity page. Putting it back gives the next test the full
        // panel.
        panel->ShowIntensityPage(true);
        view->CloseAllDocuments();
        Pump(20);
        // Fails the test if any data set is still open after everything was closed.
        EXPECT_EQ(OpenDocuments->Count(), 0u) << "a test left a data set open";
        frame->UpdateUI();
    }

    void Load(const std::string& path) {
        // RenderedRayBudget is read with load(), as an atomic value shared with other threads.
        ASSERT_TRUE(view->LoadFile(path, RenderedRayBudget.load())) << path;
        frame->UpdateUI();
        Pump(20);
    }
    void Click(wxButton* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    // A click on a check box: its value flips, then its handler runs.
    void Tick(wxCheckBox* box, bool on) {
        // The value is set before the event, so the handler sees the box as already ticked or
        // unticked.
        box->SetValue(on);
        wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
        click.SetEventObject(box);
        click.SetInt(on ? 1 : 0);
        box->GetEventHandler()->ProcessEvent(click);
    }
    // SetValue, unlike ChangeValue, emits a text event, so the field's handler runs as it would
    // for typing.
    void Type(wxTextCtrl* field, const wxString& text) { field->SetValue(text); }
    void Mouse(wxEventType type, int x, int y, bool right = false) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        // Marks the right button as held, as the view's right-button drags need.
        event.SetRightDown(right);
        view->GetEventHandler()->ProcessEvent(event);
    }
    // Requires a current data set; there is no null check.
    IFile& File() { return *view->CurrentDataSet->RayFile; }
    // The histogram window shows the bins of the step on show.
    void ExpectHistogramFollows() {
        // The histogram window keeps its own copy of the bins. Every bin's count and percent must
        // match the data set's current histogram.
        const HistogramBin* bins = view->CurrentDataSet->GetCurrentHistogram();
        ASSERT_TRUE(bins);
        ASSERT_TRUE(histogram->HasData);
        for (int i = 0; i < kHistogramBins; ++i) {
            EXPECT_EQ(histogram->Bins[size_t(i)].count, bins[i].count) << "bin " << i;
            EXPECT_EQ(histogram->Bins[size_t(i)].countPercent, bins[i].countPercent) << "bin " << i;
        }
    }
    // The undo list holds one entry per step, labelled by its filters.
    void ExpectUndoListFollows() {
        ASSERT_TRUE(frame->UndoList);
        wxTreeCtrl* tree = frame->UndoList->Tree;
        const auto history = view->CurrentDataSet->GetFilterHistory();
        // The root's direct children must number exactly the steps of the filter history. They are
        // then compared label by label, in order.
        ASSERT_EQ(tree->GetChildrenCount(tree->GetRootItem(), false), history.size());
        wxTreeItemIdValue cookie;
        wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie);
        for (const FilterState& step : history) {
            EXPECT_EQ(tree->GetItemText(item).utf8_string(), StepLabel(step.flags));
            item = tree->GetNextChild(tree->GetRootItem(), cookie);
        }
    }
    wxTreeItemId UndoEntry(size_t index) {
        wxTreeCtrl* tree = frame->UndoList->Tree;
        wxTreeItemIdValue cookie;
        wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie);
        // Stops at the first invalid item, so an index past the end returns an invalid id rather
        // than looping.
        for (size_t i = 0; i < index && item.IsOk(); ++i) item = tree->GetNextChild(tree->GetRootItem(), cookie);
        return item;
    }
    void RunFilter(size_t expectedSteps) {
        Click(panel->filterButton);
        Pump(20);
        // Each Filter press appends one step and makes it current, so after n presses the history
        // holds n steps and currentStep is n.
        EXPECT_EQ(File().history.size(), expectedSteps);
        EXPECT_EQ(File().currentStep, int32_t(expectedSteps));
        ExpectHistogramFollows();
        ExpectUndoListFollows();
    }

    CRayFilter* panel = nullptr;
    CHistogram* histogram = nullptr;
    std::string dir;
};
}  // namespace

TEST_F(FilterPanelTest, AFreshPanelLooksAsBuilt) {
    // A second panel. While it lives, FilterPanel() returns it instead of the main window's panel.
    auto* fresh = new CRayFilter(frame, *frame);
    EXPECT_EQ(fresh->GetTitle(), "Filters");
    EXPECT_EQ(fresh->GetName(), "frame");
    EXPECT_EQ(&FilterPanel(), static_cast<IFilterPanel*>(fresh));
    ASSERT_EQ(fresh->notebook->GetPageCount(), 4u);
    EXPECT_EQ(fresh->notebook->GetSelection(), 0);
    const char* const pages[] = {"Intensity", "Position", "Direction", "Plane"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(fresh->notebook->GetPageText(i), pages[i]);
    // Page codes are not page indexes. Intensity is 4, Position 1, Direction 2 and Plane 8, as
    // SelectPageByCode and GetActivePageCode use them below.
    EXPECT_EQ(fresh->GetActivePageCode(), 4);
    for (wxCheckBox* check : {fresh->radiusCheck, fresh->intervalCheck, fresh->minFluxCheck, fresh->boxCheck,
                              fresh->sphereCheck, fresh->pyramidCheck, fresh->coneCheck, fresh->planeCheck}) {
        EXPECT_TRUE(check->IsEnabled());
        EXPECT_FALSE(check->GetValue());
    }
    for (wxRadioButton* normal :
         {fresh->radiusNormalRadio, fresh->intervalNormalRadio, fresh->minFluxNormalRadio, fresh->boxNormalRadio,
          fresh->sphereNormalRadio, fresh->pyramidNormalRadio, fresh->coneNormalRadio, fresh->planeNormalRadio}) {
        // Each group starts on "normal", green and disabled. Its radios become usable only once
        // the group is ticked; the negate radio is red.
        EXPECT_TRUE(normal->GetValue());
        EXPECT_FALSE(normal->IsEnabled());
        EXPECT_EQ(normal->GetBackgroundColour(), wxColour(128, 255, 128));
    }
    EXPECT_EQ(fresh->boxNegateRadio->GetBackgroundColour(), wxColour(255, 128, 128));
    for (wxTextCtrl* field :
         {fresh->intensityFactorText, fresh->boxXText, fresh->sphereRadiusText, fresh->directionHorizontalText,
          fresh->directionCosXText, fresh->pyramidVerticalText, fresh->coneAngleText, fresh->planeCosZText,
          fresh->planeHorizontalText, fresh->planePositionZText}) {
        EXPECT_FALSE(field->IsEnabled()) << field->GetValue();
    }
    EXPECT_EQ(Text(fresh->boxXText), "0");
    EXPECT_EQ(Text(fresh->directionCosZText), "1");
    EXPECT_EQ(Text(fresh->planeCosZText), "1");
    EXPECT_EQ(fresh->boxXBoundsLabel->GetLabel(), "X[Min - Max] := [...]");
    EXPECT_EQ(fresh->intensityBoundsLabel->GetLabel(), "Intensity [Min - Max] := [...]");
    EXPECT_EQ(fresh->pyramidSolidAngleLabel->GetLabel(), "Solid angle =");
    EXPECT_FALSE(fresh->resetBoxButton->IsEnabled());
    EXPECT_FALSE(fresh->resetSphereButton->IsEnabled());
    // The plane reset is the only reset button enabled before any group is ticked.
    EXPECT_TRUE(fresh->resetPlaneButton->IsEnabled());
    EXPECT_EQ(fresh->resetBoxButton->GetToolTipText(), "Reset box center to the origin");
    EXPECT_TRUE(fresh->filterButton->IsEnabled());
    EXPECT_FALSE(fresh->filterAndReloadButton->IsEnabled());

    // What each field lets through and how long it may grow.
    auto accepts = [](wxTextCtrl* field, wxChar c) {
        // Asks the field's text validator about one character. A field with no text validator
        // counts as refusing it.
        auto* validator = dynamic_cast<wxTextValidator*>(field->GetValidator());
        return validator && validator->IsValid(wxString(c)).empty();
    };
    EXPECT_FALSE(accepts(fresh->sphereRadiusText, '-'));
    EXPECT_TRUE(accepts(fresh->sphereXText, '-'));
    EXPECT_FALSE(accepts(fresh->intensityOffsetText, '.'));
    EXPECT_TRUE(accepts(fresh->intensityFactorText, '-'));
    EXPECT_TRUE(accepts(fresh->directionHorizontalText, 'e'));
    // Typing stops at the field's length (the key is swallowed, not passed
    // on to the entry); the program may write more.
    auto typed = [](wxTextCtrl* field, const wxString& text) {
        field->ChangeValue(text);
        field->SetInsertionPointEnd();
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = '1';
        key.m_uniChar = '1';
        key.SetEventObject(field);
        return !field->GetEventHandler()->ProcessEvent(key);
    };
    // With 8 characters a further key passes and with 9 it is swallowed, so box fields take 9
    // typed characters. The horizontal angle, by the same test, takes 4.
    EXPECT_TRUE(typed(fresh->boxXText, "12345678"));
    EXPECT_FALSE(typed(fresh->boxXText, "123456789"));
    EXPECT_TRUE(typed(fresh->directionHorizontalText, "123"));
    EXPECT_FALSE(typed(fresh->directionHorizontalText, "1234"));
    EXPECT_TRUE(typed(fresh->intensityFactorText, "12345678901234567890")) << "no limit";
    fresh->SetDirectionHorizontalAngle(-30);
    // -30 is written as 330.0, brought into 0..360.
    EXPECT_EQ(fresh->directionHorizontalText->GetValue(), "330.0");
    fresh->Destroy();
    Pump(20);
    // Destroying the second panel makes FilterPanel() return the main window's panel again.
    EXPECT_EQ(&FilterPanel(), static_cast<IFilterPanel*>(panel)) << "the main window's panel is back";
}

TEST_F(FilterPanelTest, TypedFieldsKeepTheViewsRecordsInStep) {
    Load(kCylinder);
    // The gizmos are the view's records of the filter regions. Typing in the panel must update
    // them at once.
    FilterRegionGizmo& region = *view->Scene().filterRegionGizmo;
    MoveGizmo& box = *view->Scene().moveGizmo;
    SphereGizmo& sphere = *view->Scene().sphereGizmo;

    Type(panel->directionHorizontalText, "725");
    // 725 wraps to 725 - 2 * 360 = 5.
    EXPECT_EQ(Text(panel->directionHorizontalText), "5.0");
    EXPECT_DOUBLE_EQ(region.horizontalAngle, 5);
    Type(panel->directionHorizontalText, "360");
    // 360 itself is left as typed, without being rewritten.
    EXPECT_EQ(Text(panel->directionHorizontalText), "360");
    Type(panel->directionHorizontalText, "9e99");  // ends, and shows a finite angle
    EXPECT_LE(ReadFieldDouble(Text(panel->directionHorizontalText)), 360);
    Type(panel->directionHorizontalText, "0");
    Type(panel->directionVerticalText, "200");
    // 200 is shown as 20.0 in the vertical field.
    EXPECT_EQ(Text(panel->directionVerticalText), "20.0");
    EXPECT_NEAR(region.verticalAngle, 19.99, 1e-9);
    // The direction cosines follow the angles: with a vertical angle of 20 degrees, cos X = sin
    // 20° = 0.3420 and cos Z = cos 20° = 0.9397.
    EXPECT_EQ(Text(panel->directionCosXText), "0.3420");
    EXPECT_EQ(Text(panel->directionCosZText), "0.9397");

    Type(panel->directionVerticalText, "90");
    Type(panel->pyramidHorizontalText, "10");
    Type(panel->pyramidVerticalText, "10");
    EXPECT_EQ(panel->pyramidSolidAngleLabel->GetLabel(), "Solid angle = 0.1212 sr");
    EXPECT_DOUBLE_EQ(region.pyramidHorizontalOffset, 10);
    Type(panel->pyramidVerticalText, "100");
    EXPECT_EQ(Text(panel->pyramidVerticalText), "10.0");
    Type(panel->coneAngleText, "90");
    // The cone's solid angle is 2π(1 - cos θ): θ = 90 gives 2π = 6.2832 sr and θ = 180 gives 4π =
    // 12.5664 sr.
    EXPECT_EQ(panel->coneSolidAngleLabel->GetLabel(), "Solid angle = 6.2832 sr");
    EXPECT_DOUBLE_EQ(region.coneAngle, 90);
    Type(panel->coneAngleText, "180");
    EXPECT_EQ(panel->coneSolidAngleLabel->GetLabel(), "Solid angle = 12.5664 sr");

    // The view's aiming writes the fields as typing would.
    panel->SetDirectionHorizontalAngle(-30);
    EXPECT_EQ(Text(panel->directionHorizontalText), "330.0");
    panel->SetDirectionHorizontalAngle(-400);
    // -400 becomes -40.0 with a single 360 added, so a value this far below zero stays negative.
    EXPECT_EQ(Text(panel->directionHorizontalText), "-40.0");
    panel->SetDirectionVerticalAngle(400);
    EXPECT_EQ(Text(panel->directionVerticalText), "40.0") << "220 written, then wrapped by its handler";

    // Under the C locale "1,5" reads up to the comma, as 1. The box centre becomes 1, not 1.5.
    Type(panel->boxXText, "1,5");
    Type(panel->boxYOffsetText, "2");
    EXPECT_DOUBLE_EQ(box.center[0], 1);
    EXPECT_DOUBLE_EQ(box.halfSize[1], 2);
    panel->MoveBoxX(0.25);
    // MoveBoxX adds to the centre: 1 + 0.25 is written with four decimals, "1.2500".
    EXPECT_EQ(Text(panel->boxXText), "1.2500");
    panel->GrowBoxY(-5);
    EXPECT_EQ(Text(panel->boxYOffsetText), "2") << "a negative half size changes nothing";
    panel->GrowBoxY(0.5);
    // 2 + 0.5 = 2.5, accepted because the result is positive.
    EXPECT_DOUBLE_EQ(box.halfSize[1], 2.5);
    Type(panel->sphereRadiusText, "3");
    panel->MoveSphereZ(-1);
    EXPECT_DOUBLE_EQ(sphere.center[2], -1);
    EXPECT_DOUBLE_EQ(sphere.radius, 3);
    // The box field is enabled so the reset can be seen writing it back to "0".
    panel->boxXText->Enable();
    // The reset zeroes the box centre and its half sizes.
    Click(panel->resetBoxButton);
    EXPECT_EQ(Text(panel->boxXText), "0");
    EXPECT_EQ(box.halfSize[1], 0);

    Type(panel->planeVerticalText, "90");
    // A vertical angle of 90 puts the plane normal on X.
    EXPECT_EQ(Text(panel->planeCosXText), "1.0000");
    // The plane reset returns the normal to +Z.
    Click(panel->resetPlaneButton);
    EXPECT_EQ(Text(panel->planeCosXText), "0.0000");
    EXPECT_EQ(Text(panel->planeCosYText), "0.0000");
    EXPECT_EQ(Text(panel->planeCosZText), "1.0000");
}

TEST_F(FilterPanelTest, BadInputReadsAsItsLeadingNumber) {
    Load(kCylinder);
    ScopedGermanLocale german;  // a comma never counts, a point is always written
    // The strings cover empty text, a lone sign, a comma, two points, a finite overflow, an
    // exponent beyond any float and a number too long for an int.
    const wxString bad[] = {"", "-", "1,5", "1.5.2", "9e99", "1e999999", "12345678901234567890"};
    std::vector<wxTextCtrl*> fields;
    const FilterFieldTexts before = panel->GatherFields();
    // A depth-first walk of each page's windows gathers every text field, however deeply it is
    // nested in sizers or panels.
    for (wxWindow* page : {panel->intensityPage, panel->positionPage, panel->directionPage, panel->planePage}) {
        std::vector<wxWindow*> stack = {page};
        while (!stack.empty()) {
            wxWindow* w = stack.back();
            stack.pop_back();
            if (auto* field = dynamic_cast<wxTextCtrl*>(w)) fields.push_back(field);
            for (wxWindow* child : w->GetChildren()) stack.push_back(child);
        }
    }
    // The panel has 31 text fields, so a field added or lost fails here first.
    ASSERT_EQ(fields.size(), 31u);
    for (const wxString& text : bad) {
        SCOPED_TRACE(text.utf8_string());
        for (wxTextCtrl* field : fields) field->SetValue(text);
        const FilterState read = panel->ReadFilterState();
        // Every value read back must be finite, whatever text the fields hold.
        const float floats[] = {read.boxCenter[0],   read.boxHalfSize[2],  read.sphereRadius,  read.intervalStart,
                                read.minPercent,     read.horizontalAngle, read.verticalAngle, read.coneAngle,
                                read.verticalOffset, read.horizontalOffset};
        for (float f : floats) EXPECT_TRUE(std::isfinite(f));
        for (double d : {read.direction[0], read.direction[2], read.planeNormal[0], read.planePoint[1]})
            EXPECT_TRUE(std::isfinite(d));
        // Shown again: no "nan" or "inf" reaches a field.
        panel->WriteFilterState(read, false);
        for (wxTextCtrl* field : fields) {
            const std::string shown = Text(field);
            EXPECT_EQ(shown.find("nan"), std::string::npos) << shown;
            EXPECT_EQ(shown.find("inf"), std::string::npos) << shown;
        }
        for (wxStaticText* label : {panel->pyramidSolidAngleLabel, panel->coneSolidAngleLabel})
            EXPECT_EQ(label->GetLabel().Find("nan"), wxNOT_FOUND) << label->GetLabel();
    }
    panel->intensityFactorText->SetValue("99999999999999999999");
    // An exponent too large for an int is clamped to INT_MAX.
    EXPECT_EQ(panel->ReadFilterState().decadeExponent, 2147483647);
    FilterState typed;
    typed.boxCenter[0] = 1.5f;
    typed.intervalEnd = 2500;
    panel->WriteFilterState(typed, false);
    // Box coordinates are written with four fixed decimals, interval bounds in exponent form.
    EXPECT_EQ(Text(panel->boxXText), "1.5000");
    EXPECT_EQ(Text(panel->intervalEndText), "2.50e+03");
    EXPECT_FLOAT_EQ(panel->ReadFilterState().boxCenter[0], 1.5f);
    (void)before;
}

TEST_F(FilterPanelTest, OtherThreadsGetTheLastStepReadWithoutTouchingTheControls) {
    Load(kCylinder);
    Type(panel->sphereRadiusText, "2.5");
    EXPECT_EQ(panel->ReadFilterState().sphereRadius, 2.5f);
    Type(panel->sphereRadiusText, "7");  // edited after the read
    FilterState fromThread;
    // Read from another thread, the panel returns the state cached by the last read on the main
    // thread, not the field's newer text.
    std::thread reader([&] { fromThread = FilterPanel().ReadFilterState(); });
    reader.join();
    EXPECT_EQ(fromThread.sphereRadius, 2.5f);
    EXPECT_EQ(panel->ReadFilterState().sphereRadius, 7.0f);
}

TEST_F(FilterPanelTest, BoundsWithoutRaysAreZero) {
    // No data set, every filter off: the bounds of nothing, not FLT_MAX.
    ASSERT_FALSE(view->CurrentDataSet);
    panel->WriteFilterState(FilterState(), false);
    // Without rays, the bounds are printed as zeros and the X label turns red.
    EXPECT_EQ(panel->boxXBoundsLabel->GetLabel(), "X [Min - Max] := [ 0.0000000 ... 0.0000000 ] ");
    EXPECT_EQ(panel->intensityBoundsLabel->GetLabel(), "[Intensity] := [ 0.00e+00 ] ");
    EXPECT_EQ(panel->boxXBoundsLabel->GetForegroundColour(), *wxRED);
}

TEST_F(FilterPanelTest, GroupsSwitchEachOtherOffAndMarkTheirTabs) {
    Load(kCylinder);
    Tick(panel->boxCheck, true);
    EXPECT_TRUE(panel->boxXText->IsEnabled());
    EXPECT_TRUE(panel->resetBoxButton->IsEnabled());
    EXPECT_TRUE(panel->notebook->GetPageBitmap(1).IsOk()) << "the Position tab is marked";
    EXPECT_FALSE(panel->notebook->GetPageBitmap(0).IsOk());
    // Within the Position page the box and the sphere exclude each other: ticking one unticks and
    // disables the other.
    Tick(panel->sphereCheck, true);
    EXPECT_FALSE(panel->boxCheck->GetValue());
    EXPECT_FALSE(panel->boxXText->IsEnabled());
    EXPECT_EQ(panel->GetFilterFlags(), SphereFilter);
    Tick(panel->coneCheck, true);
    EXPECT_TRUE(panel->directionHorizontalText->IsEnabled());
    // Cone and pyramid exclude each other, but the direction fields stay enabled because either
    // one uses them.
    Tick(panel->pyramidCheck, true);
    EXPECT_FALSE(panel->coneCheck->GetValue());
    EXPECT_TRUE(panel->directionHorizontalText->IsEnabled());
    Tick(panel->pyramidCheck, false);
    EXPECT_FALSE(panel->directionHorizontalText->IsEnabled());
    Tick(panel->radiusCheck, true);
    // Radius and interval on the Intensity page also exclude each other.
    Tick(panel->intervalCheck, true);
    EXPECT_FALSE(panel->radiusCheck->GetValue());
    EXPECT_FALSE(panel->intensityFactorText->IsEnabled());
    EXPECT_TRUE(panel->notebook->GetPageBitmap(0).IsOk());
    // A negate chosen, then the box switched off: the negated bit alone.
    Tick(panel->boxCheck, true);
    panel->boxNegateRadio->SetValue(true);
    Tick(panel->boxCheck, false);
    // Unticking the box keeps a negate that was chosen, so the flags can hold BoxFilterNegated
    // without BoxFilter.
    EXPECT_EQ(panel->GetFilterFlags() & (BoxFilter | BoxFilterNegated), BoxFilterNegated);

    // Every flag and negation shown by WriteFilterState reads back.
    for (int bit = 0; bit < 16; ++bit) {
        FilterState step;
        step.flags = 1 << bit;
        panel->WriteFilterState(step, false);
        EXPECT_EQ(panel->GetFilterFlags(), step.flags) << "bit " << bit;
    }
    panel->Reset();
    EXPECT_EQ(panel->GetFilterFlags(), 0);

    // With the Intensity page out, the first tab is Position.
    panel->ShowIntensityPage(false);
    EXPECT_EQ(panel->notebook->GetPageCount(), 3u);
    EXPECT_FALSE(panel->radiusCheck->IsEnabled());
    panel->notebook->SetSelection(0);
    // With the Intensity page removed the codes do not shift: page 0 is now Position and reports
    // 1.
    EXPECT_EQ(panel->GetActivePageCode(), 1);
    panel->ShowIntensityPage(true);
    EXPECT_EQ(panel->notebook->GetPageCount(), 4u);
    EXPECT_EQ(panel->notebook->GetPageText(0), "Intensity");
    EXPECT_TRUE(panel->radiusCheck->IsEnabled());
}

// A step with every parameter its own value and every group on comes back
// from the controls as it went in: each field is written into its own
// control, and each group's switch enables its own controls.
TEST_F(FilterPanelTest, EveryFieldOfAStepReadsBackFromItsOwnControl) {
    Load(kCylinder);
    FilterState step;
    const float box[6] = {1.5f, -2.5f, 3.25f, 4.5f, 5.75f, 6.125f};
    std::copy(box, box + 3, step.boxCenter);
    std::copy(box + 3, box + 6, step.boxHalfSize);
    const float sphere[3] = {7.5f, -8.25f, 9.125f};
    std::copy(sphere, sphere + 3, step.sphereCenter);
    step.sphereRadius = 10.5f;
    step.decadeExponent = -3;
    step.decadeOffset = 2;
    step.intervalStart = 0.0015f;
    step.intervalEnd = 250.0f;
    step.minPercent = 12.5f;
    step.horizontalAngle = 30;
    step.verticalAngle = 60;
    step.verticalOffset = 10;
    step.horizontalOffset = 20;
    step.coneAngle = 15;
    step.planeNormal[0] = 0, step.planeNormal[1] = 1, step.planeNormal[2] = 0;
    step.planePoint[0] = 1.25, step.planePoint[1] = -2.75, step.planePoint[2] = 3.5;
    // WriteFilterState turns on box and sphere together, and cone and pyramid together. Ticking by
    // hand would clear one of each pair.
    step.flags = BoxFilter | SphereFilter | PyramidDirectionFilter | ConusDirectionFilter | IntensityRadiusFilter |
                 IntensityIntervalFilter | IntensityProcentFilter | PlaneFilter | BoxFilterNegated |
                 ConusDirectionFilterNegated | IntensityIntervalFilterNegated | PlaneFilterNegated;
    panel->WriteFilterState(step, false);
    const FilterState back = panel->ReadFilterState();
    EXPECT_TRUE(FilterStatesEqual(back, step));
    EXPECT_EQ(back.flags, step.flags);
    EXPECT_EQ(Text(panel->boxYText), "-2.5000");
    EXPECT_EQ(Text(panel->sphereZText), "9.1250");
    // The pyramid's vertical offset of 10 is written with one decimal.
    EXPECT_EQ(Text(panel->pyramidVerticalText), "10.0");
    EXPECT_EQ(Text(panel->planePositionYText), "-2.75");
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{panel->intensityFactorText, panel->intervalEndText, panel->minFluxPercentText,
                                          panel->boxZOffsetText, panel->resetBoxButton, panel->sphereRadiusText,
                                          panel->resetSphereButton, panel->pyramidVerticalText, panel->coneAngleText,
                                          panel->directionVerticalText, panel->planeVerticalText,
                                          panel->planePositionZText, panel->planeNegateRadio, panel->coneNormalRadio})
        EXPECT_TRUE(control->IsEnabled()) << control->GetName() << " " << control->GetLabel();
    EXPECT_TRUE(panel->boxNegateRadio->GetValue());
    EXPECT_FALSE(panel->boxNormalRadio->GetValue());
    EXPECT_TRUE(panel->sphereNormalRadio->GetValue());

    // Every group off again: nothing of them stays enabled.
    panel->Reset();
    for (wxWindow* control : std::initializer_list<wxWindow*>{
             panel->intensityFactorText, panel->intervalEndText, panel->minFluxPercentText, panel->boxZOffsetText,
             panel->resetBoxButton, panel->sphereRadiusText, panel->pyramidVerticalText, panel->coneAngleText,
             panel->directionVerticalText, panel->planeVerticalText, panel->planeNegateRadio})
        EXPECT_FALSE(control->IsEnabled()) << control->GetName() << " " << control->GetLabel();
}

TEST_F(FilterPanelTest, UndoRedoReloadAndSwitchReachPanelAndHistogram) {
    Load(kZemax);
    // Two files are open; the cylinder, loaded last, is current.
    Load(kCylinder);
    Command(ID_ShowHistogram);
    Command(ID_ShowFilterTools);
    ExpectHistogramFollows();
    Tick(panel->sphereCheck, true);
    Type(panel->sphereRadiusText, "5");
    Click(panel->filterButton);
    Tick(panel->boxCheck, true);
    Type(panel->boxXOffsetText, "3");
    Type(panel->boxYOffsetText, "3");
    Type(panel->boxZOffsetText, "30");
    Click(panel->filterButton);
    ASSERT_EQ(File().history.size(), 2u);
    ExpectHistogramFollows();

    Command(ID_Undo);
    // Undo goes back from step 2 to step 1. The panel shows step 1's sphere, with the box off.
    EXPECT_EQ(File().currentStep, 1);
    EXPECT_TRUE(panel->sphereCheck->GetValue());
    EXPECT_FALSE(panel->boxCheck->GetValue());
    EXPECT_EQ(Text(panel->sphereRadiusText), "5.0000");
    ExpectHistogramFollows();
    Command(ID_Redo);
    EXPECT_TRUE(panel->boxCheck->GetValue());
    EXPECT_EQ(Text(panel->boxZOffsetText), "30.0000");
    ExpectHistogramFollows();

    // A switch to the other file shows its unfiltered step, and back.
    view->SwitchToDocument(kZemax);
    EXPECT_FALSE(panel->boxCheck->GetValue());
    EXPECT_TRUE(histogram->Compact);
    ExpectHistogramFollows();
    view->SwitchToDocument(kCylinder);
    EXPECT_TRUE(panel->boxCheck->GetValue());
    ExpectHistogramFollows();

    // Reload through the menu and through F11.
    Command(ID_Reload);
    // Reload returns to step 0, the unfiltered file.
    EXPECT_EQ(File().currentStep, 0);
    EXPECT_FALSE(panel->boxCheck->GetValue());
    ExpectHistogramFollows();
    // With every filter off, the press still adds a step.
    Click(panel->filterButton);  // every filter off: one more step of all rays
    wxKeyEvent f11(wxEVT_KEY_DOWN);
    f11.m_keyCode = WXK_F11;
    view->GetEventHandler()->ProcessEvent(f11);
    // F11 reloads too, back to step 0.
    EXPECT_EQ(File().currentStep, 0);
    ExpectHistogramFollows();

    // Closing every data set leaves the histogram without data.
    view->CloseAllDocuments();
    frame->UpdateUI();
    // With no data set left, the histogram is told it has nothing to show.
    EXPECT_FALSE(histogram->HasData);
}

// A new user's road through the filters of a real file.
TEST_F(FilterPanelTest, ANewUserFiltersARealFile) {
    // Loads through the command a user clicks. The open dialog is answered with the cylinder file,
    // and the correction dialog is cancelled if it appears. Loading then runs until the load queue
    // is empty and idle.
    wxTEST_DIALOG(
        {
            Command(ID_LoadFileTool);
            PumpUntil([&] { return view->LoadQueue.empty() && !LoadQueueBusy(); }, 30000);
        },
        wxExpectModal<wxFileDialog>(wxString(kCylinder.c_str(), *wxConvFileName)),
        AnswerDialog<CCorrectRayFileDlg>(wxID_CANCEL).Optional());
    ASSERT_TRUE(view->CurrentDataSet);
    Command(ID_ShowHistogram);
    Command(ID_ShowFilterTools);
    // Opened now, so that later steps must be added to it live.
    Command(ID_UndoList);  // no step yet: the list stays empty
    ASSERT_TRUE(panel->IsShown());
    EXPECT_EQ(panel->notebook->GetPageCount(), 4u) << "fluxes differ: the Intensity page is there";
    EXPECT_FALSE(histogram->Compact);
    // Fluxes differ, so the intensity bounds are a min-max range rather than a single value.
    EXPECT_TRUE(panel->intensityBoundsLabel->GetLabel().StartsWith("[Min - Max] := [ "));
    EXPECT_TRUE(panel->boxXBoundsLabel->GetLabel().StartsWith("X [Min - Max] := [ -"));
    EXPECT_TRUE(panel->boxXBoundsLabel->GetLabel().EndsWith(" ] "));
    SaveWindowShot(histogram, "histogram-diagram");
    SaveWindowShot(panel, "filter-panel-intensity");

    // Intensity: the decade of 10^-1 with one decade either side, negated.
    Tick(panel->radiusCheck, true);
    // Exponent -1 with offset 1 selects the decade of 10^-1 with one decade either side.
    Type(panel->intensityFactorText, "-1");
    Type(panel->intensityOffsetText, "1");
    panel->radiusNegateRadio->SetValue(true);
    RunFilter(1);
    const FilterState decade = File().history[0];
    EXPECT_EQ(decade.flags, IntensityRadiusFilter | IntensityRadiusFilterNegated);
    EXPECT_EQ(decade.decadeExponent, -1);
    EXPECT_EQ(decade.decadeOffset, 1);
    EXPECT_GT(decade.resultRayCount, 0);
    EXPECT_LT(decade.resultRayCount, 10000);
    // Once a step exists, "Filter and Reload" becomes available.
    EXPECT_TRUE(panel->filterAndReloadButton->IsEnabled());
    Tick(panel->radiusCheck, false);
    panel->radiusNormalRadio->SetValue(true);

    // Position: a box typed, then moved and grown with the view's handles.
    ASSERT_TRUE(panel->SelectPageByCode(1));
    Pump(20);
    Tick(panel->boxCheck, true);
    Type(panel->boxXText, "0");
    Type(panel->boxZText, "10");
    for (wxTextCtrl* half : {panel->boxXOffsetText, panel->boxYOffsetText, panel->boxZOffsetText}) Type(half, "5");
    MoveGizmo& handles = *view->Scene().moveGizmo;
    // The move gizmo took the typed centre z = 10.
    EXPECT_DOUBLE_EQ(handles.center[2], 10);
    panel->MoveBoxX(2);  // as the x arrow's drag does
    panel->GrowBoxZ(3);  // as the xz square's drag does
    EXPECT_DOUBLE_EQ(handles.center[0], 2);
    // The centre moves from 0 to 2 and the z half size grows from 5 to 8.
    EXPECT_DOUBLE_EQ(handles.halfSize[2], 8);
    RunFilter(2);
    EXPECT_FLOAT_EQ(File().history[1].boxCenter[0], 2);
    EXPECT_FLOAT_EQ(File().history[1].boxHalfSize[2], 8);
    // The box spans x from 2 - 5 = -3 to 7. Every ray that passed lies at x ≥ -3, with a small
    // margin for rounding.
    EXPECT_GE(File().history[1].resultMin[0], -3.0001f);
    // The bounds read-out shows the rays that passed the step.
    EXPECT_EQ(panel->boxXBoundsLabel->GetLabel().utf8_string(), FormatBoundsTexts(BoundsOfStep(File().history[1])).x);
    view->Render();
    SaveWindowShot(panel, "filter-panel-position");
    Tick(panel->boxCheck, false);

    // Direction: a cone typed, then a pyramid aimed with the right button.
    ASSERT_TRUE(panel->SelectPageByCode(2));
    Pump(20);
    Tick(panel->coneCheck, true);
    Type(panel->directionVerticalText, "0");
    Type(panel->coneAngleText, "45");
    RunFilter(3);
    EXPECT_EQ(File().history[2].flags, ConusDirectionFilter);
    Tick(panel->pyramidCheck, true);
    Type(panel->pyramidHorizontalText, "30");
    Type(panel->pyramidVerticalText, "30");
    // Right-button drags start from the view's centre, offset by fractions of its client height.
    const int cx = view->ClientWidth / 2, cy = view->ClientHeight / 2;
    Mouse(wxEVT_RIGHT_DOWN, cx + view->ClientHeight / 6, cy, true);
    Mouse(wxEVT_MOTION, cx + view->ClientHeight / 5, cy - 10, true);
    Mouse(wxEVT_RIGHT_UP, cx + view->ClientHeight / 5, cy - 10);
    const double aimedVertical = ReadFieldDouble(Text(panel->directionVerticalText));
    // The drag moves the pointer right and up, giving a positive vertical angle.
    EXPECT_GT(aimedVertical, 0) << "the right button aimed the direction";
    RunFilter(4);
    // The step records the aimed angle exactly as the field showed it.
    EXPECT_FLOAT_EQ(File().history[3].verticalAngle, float(aimedVertical));
    EXPECT_EQ(File().history[3].horizontalOffset, 30);
    view->Render();
    SaveWindowShot(panel, "filter-panel-direction");
    Tick(panel->pyramidCheck, false);

    // Plane: typed, then aimed, negated.
    ASSERT_TRUE(panel->SelectPageByCode(8));
    Pump(20);
    Tick(panel->planeCheck, true);
    Type(panel->planeVerticalText, "90");
    Type(panel->planePositionXText, "0");
    Mouse(wxEVT_RIGHT_DOWN, cx + view->ClientHeight / 20, cy - view->ClientHeight / 20, true);
    Mouse(wxEVT_RIGHT_UP, cx + view->ClientHeight / 20, cy - view->ClientHeight / 20);
    EXPECT_NE(Text(panel->planeVerticalText), "90") << "the right button aimed the plane";
    // Aiming rewrote the normal.
    EXPECT_NE(Text(panel->planeCosZText), "0.0000");
    panel->planeNegateRadio->SetValue(true);
    RunFilter(5);
    EXPECT_EQ(File().history[4].flags, PlaneFilter | PlaneFilterNegated);
    view->Render();
    SaveWindowShot(panel, "filter-panel-plane");
    Tick(panel->planeCheck, false);
    panel->planeNormalRadio->SetValue(true);

    // A double click on a decade's marker filters by that decade.
    const HistogramBin* bins = histogram->BinsShown();
    ASSERT_TRUE(bins);
    int start = 0;
    while (start < kHistogramBins && bins[start].countPercent == 0.0) ++start;
    ASSERT_LT(start, kHistogramBins);
    const int markerX = 30, markerY = 140 - int(bins[start].countPercent);
    wxMouseEvent hover(wxEVT_MOTION);
    // Hovering near the marker selects its bin.
    hover.SetPosition(wxPoint(markerX + 2, markerY + 2));
    histogram->GetEventHandler()->ProcessEvent(hover);
    EXPECT_TRUE(histogram->Bins[size_t(start)].selected);
    histogram->Update();
    Pump(50);
    SaveWindowShot(histogram, "histogram-selected");
    wxMouseEvent dclick(wxEVT_LEFT_DCLICK);
    dclick.SetPosition(wxPoint(markerX, markerY + 4));
    // A double click near the marker adds a step: a radius filter on that bin's decade, with
    // offset 0.
    histogram->GetEventHandler()->ProcessEvent(dclick);
    Pump(20);
    ASSERT_EQ(File().history.size(), 6u);
    EXPECT_EQ(File().history[5].flags & IntensityRadiusFilter, IntensityRadiusFilter);
    EXPECT_EQ(File().history[5].decadeExponent, bins[start].exponent);
    EXPECT_EQ(File().history[5].decadeOffset, 0);
    ExpectUndoListFollows();

    // The undo list: a step selected shows its information; activated, a filter view.
    ASSERT_TRUE(frame->UndoList->IsShown());
    // Entry 1 is step 2, the box step.
    frame->UndoList->Tree->SelectItem(UndoEntry(1));
    Pump(20);
    const wxString info = frame->UndoList->Text->GetValue();
    EXPECT_TRUE(info.StartsWith(" Filter info \n<Luminous flux> = ")) << info;
    EXPECT_NE(info.Find("- Box Filter Center ( x,y,z ) = (2.00 , 0.00 , 10.00)"), wxNOT_FOUND) << info;
    // The information is shown read-only.
    EXPECT_FALSE(frame->UndoList->Text->IsEnabled());
    SaveWindowShot(frame->UndoList, "undo-list-selected");
    const size_t views = FilterViewList::Frames().size();
    // Activating an entry opens one filter view, 400 x 600, with the same text as the list.
    wxTreeEvent activate(wxEVT_TREE_ITEM_ACTIVATED, frame->UndoList->Tree, UndoEntry(1));
    frame->UndoList->Tree->GetEventHandler()->ProcessEvent(activate);
    ASSERT_EQ(FilterViewList::Frames().size(), views + 1);
    CFilterViewFrame* filterView = FilterViewList::Frames().back();
    EXPECT_EQ(filterView->GetSize(), wxSize(400, 600));
    EXPECT_EQ(filterView->Text->GetValue(), info);
    Pump(200);
    filterView->Canvas->Render();
    SaveWindowShot(filterView, "filter-view");
    // An entry whose step is gone is ignored.
    frame->UndoList->OpenFilterView(99);
    EXPECT_EQ(FilterViewList::Frames().size(), views + 1);

    // "Filter and Reload": the last step exported and opened as a new file,
    // whatever the panel says meanwhile.
    const size_t open = OpenDocuments->Count();
    const int32_t source = view->CurrentDataSet->Id;
    // The new file must hold exactly the rays of the last step.
    const int32_t expectedRays = File().history.back().resultRayCount;
    ASSERT_TRUE(panel->filterAndReloadButton->IsEnabled());
    // Ticking and unticking the sphere before the press leaves the last step unchanged, so the
    // export still uses it.
    Tick(panel->sphereCheck, true);  // the step as typed before the press is what counts
    Tick(panel->sphereCheck, false);
    Click(panel->filterAndReloadButton);
    // The button is disabled while its export runs.
    EXPECT_FALSE(panel->filterAndReloadButton->IsEnabled());
    Tick(panel->sphereCheck, true);  // edited while the export runs
    Type(panel->sphereRadiusText, "0.001");
    // Waits up to 60 s for the new file to open and every job to end.
    ASSERT_TRUE(PumpUntil([&] { return OpenDocuments->Count() == open + 1 && !JobRegistry::AnyJobRunning(); }, 60000));
    Pump(50);
    ASSERT_TRUE(view->CurrentDataSet);
    // The export opened as a new data set and became current.
    ASSERT_NE(view->CurrentDataSet->Id, source);
    EXPECT_EQ(view->CurrentDataSet->RayFile->rayCount, expectedRays);
    const std::string exported = view->CurrentDataSet->GetFilePath();
    Tick(panel->sphereCheck, false);

    // Its history links to the source.
    Command(ID_History);
    CFileHistoryLog& log = *frame->HistoryLog;
    ASSERT_TRUE(log.IsShown());
    const std::string page = log.GetPage().utf8_string();
    std::smatch link;
    // The first link on the history page is taken to be the source file.
    ASSERT_TRUE(std::regex_search(page, link, std::regex("href=\"([^\"]+)\""))) << page;
    SaveWindowShot(&log, "history-log");
    log.FollowLink(wxString::FromUTF8(link[1].str()));
    Pump(20);
    // The source is still open: the view shows it again.
    EXPECT_EQ(view->CurrentDataSet->GetFilePath(), link[1].str());
    // Following the link switches back to the already open source, without loading a second copy.
    EXPECT_EQ(view->CurrentDataSet->Id, source);
    const size_t beforeLink = OpenDocuments->Count();

    // A link with blanks and brackets, as every export name has them.
    ASSERT_NE(exported.find(' '), std::string::npos) << exported;
    // An export path with blanks is passed as one link and must open as it stands.
    log.FollowLink(wxString::FromUTF8(exported));
    Pump(20);
    EXPECT_EQ(view->CurrentDataSet->GetFilePath(), exported);
    EXPECT_TRUE(log.IsShown()) << "the history stays in sight";
    log.FollowLink(wxString::FromUTF8(link[1].str()));
    Pump(20);

    // Links to a removed file and to a directory.
    const std::string gone = dir + "/gone [1] (copy).ray";
    // A missing file and a directory both raise the same error box.
    for (const std::string& target : {gone, dir}) {
        wxTEST_DIALOG(log.FollowLink(wxString::FromUTF8(target)), ExpectMessageBox("Error", "History file not found"));
    }
    // Neither failed link opened a data set or changed the current one.
    EXPECT_EQ(OpenDocuments->Count(), beforeLink);
    EXPECT_EQ(view->CurrentDataSet->Id, source);
}

TEST_F(FilterPanelTest, OneDecadeFileShowsTheCompactHistogram) {
    Load(kZemax);
    Command(ID_ShowHistogram);
    Command(ID_ShowFilterTools);
    EXPECT_TRUE(histogram->Compact);
    // In compact form the histogram window is 250 x 80.
    EXPECT_EQ(histogram->GetSize(), wxSize(250, 80));
    EXPECT_EQ(panel->notebook->GetPageCount(), 3u) << "every ray carries 1.0: no Intensity page";
    EXPECT_EQ(panel->notebook->GetPageText(0), "Position");
    EXPECT_EQ(panel->intensityBoundsLabel->GetLabel(), "[Intensity] := [ 1.00e+00 ] ");
    Pump(50);
    SaveWindowShot(histogram, "histogram-compact");
    SaveWindowShot(panel, "filter-panel-single-flux");
    // Null data with -1 clears the histogram and restores the full 260 x 200 window.
    histogram->SetData(nullptr, -1);
    EXPECT_FALSE(histogram->Compact);
    EXPECT_EQ(histogram->GetSize(), wxSize(260, 200));
    Pump(20);
    // Closing the window brings the tool back.
    histogram->Close();
    frame->UpdateUI();
    EXPECT_FALSE(histogram->IsShown());
    // Once the histogram window is closed, its toolbar tool is enabled again so it can be
    // reopened.
    EXPECT_TRUE(frame->GetToolBar()->GetToolEnabled(WxId(ID_ShowHistogram)));
}

TEST_F(FilterPanelTest, UndoListNeverShowsAStepThatIsGone) {
    Load(kCylinder);
    Tick(panel->sphereCheck, true);
    Type(panel->sphereRadiusText, "5");
    Click(panel->filterButton);
    Command(ID_UndoList);
    ASSERT_TRUE(frame->UndoList && frame->UndoList->IsShown());
    const wxTreeItemId entry = UndoEntry(0);
    wxTreeEvent activate(wxEVT_TREE_ITEM_ACTIVATED, frame->UndoList->Tree, entry);
    frame->UndoList->Tree->GetEventHandler()->ProcessEvent(activate);
    frame->UndoList->Tree->GetEventHandler()->ProcessEvent(activate);
    EXPECT_GE(FilterViewList::Frames().size(), 2u) << "the same step twice: two views";

    // Reloaded: no step left, the list and its filter views go.
    Command(ID_Reload);
    Pump(20);
    // After Reload no step is left, so the list hides, empties and closes every filter view.
    EXPECT_FALSE(frame->UndoList->IsShown());
    EXPECT_TRUE(FilterViewList::Frames().empty());
    EXPECT_EQ(frame->UndoList->Tree->GetChildrenCount(frame->UndoList->Tree->GetRootItem(), false), 0u);

    // An id no longer registered: emptied and hidden, no crash.
    Tick(panel->sphereCheck, true);
    Type(panel->sphereRadiusText, "6");
    Click(panel->filterButton);
    ASSERT_EQ(File().history.size(), 1u);
    frame->UndoList->RefreshList(view->CurrentDataSet->Id);
    ASSERT_TRUE(UndoEntry(0).IsOk());
    frame->UndoList->Show();
    // An id that no data set has. Selecting an entry then empties and hides the list.
    frame->UndoList->DataSetId = 1 << 30;
    frame->UndoList->Tree->SelectItem(UndoEntry(0));
    Pump(20);
    EXPECT_FALSE(frame->UndoList->IsShown());
    // With the data set unknown, asking for a view of step 1 opens nothing.
    frame->UndoList->OpenFilterView(1);
    EXPECT_TRUE(FilterViewList::Frames().empty());
}
