#pragma once
// The "Undo List": the filter steps of one ray file, each labelled by the
// filters it applies. Selecting a step shows its parameters and result in
// the information pane; activating it opens a filter view of the rays it
// keeps. `CUndoListFrame` is the layout, `CFileUndoListFrame` the behaviour.
#include <wx/minifram.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "rayfile/Ray.h"
#include "ui/gui/ToolWindow.h"

class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;

class CUndoListFrame : public CHidingToolWindow<wxMiniFrame> {
public:
    CUndoListFrame(wxWindow* parent, const wxString& title, const wxSize& size);

    wxTreeCtrl* Tree = nullptr;
    wxTextCtrl* Text = nullptr;

protected:
    virtual void OnClose(wxCloseEvent& event) { event.Skip(); }
    virtual void OnBeginDrag(wxTreeEvent& event);
    virtual void OnEndDrag(wxTreeEvent& event);
    virtual void OnItemActivated(wxTreeEvent& event);
    virtual void OnSelChanged(wxTreeEvent& event);

private:
    void OnCloseWindow(wxCloseEvent& event) override { OnClose(event); }
};

class CFileUndoListFrame : public CUndoListFrame {
public:
    CFileUndoListFrame(wxWindow* parent, int32_t dataSetId);

    // Rebuilds the list for that data set (-1: the one shown). A data set
    // that is gone or has no filter step closes the window, its filter
    // views with it.
    void RefreshList(int32_t dataSetId);
    // Opens the filter view of step `step` (1-based) with the information
    // text; nothing for a step the data set no longer has.
    void OpenFilterView(int step);
    // Writes the information of step `step` (1-based); false when the data
    // set or the step is gone.
    bool ShowStepInformation(int step);

    int32_t DataSetId = -1;
    // Set by the main window: a filter view opened here gets the view keys.
    std::function<void(wxWindow*)> FilterViewOpened;

protected:
    void OnClose(wxCloseEvent& event) override;
    void OnItemActivated(wxTreeEvent& event) override;
    void OnSelChanged(wxTreeEvent& event) override;

private:
    // The history of the data set shown; none when it is no longer registered.
    std::optional<std::deque<FilterState>> History() const;
    void Fill(const std::deque<FilterState>& history);
};
