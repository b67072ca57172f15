#pragma once
// The main window as the view, the tool windows and the data sets need it:
// the one way they reach it. The main window implements it and hands itself
// to the constructors of the windows it makes; the data sets, which are made
// everywhere, find it through WindowHost(). Nothing below the application
// knows the main window's class.
//
// Everything here runs on the GUI thread.
#include <cstdint>

class DataSet;
class CViewFrame;
class wxWindow;

class IWindowHost {
public:
    virtual ~IWindowHost() = default;

    // The current data set; null in the gallery or before a file is loaded.
    virtual DataSet* GetCurrentDataSet() const = 0;
    // The 3D view; null before the main window made it.
    virtual CViewFrame* GetView() const = 0;
    // The parent of the message boxes and dialogs that belong to no window
    // of their own (the main window).
    virtual wxWindow* DialogParent() = 0;

    // Recomputes every command state after a change of the current data set.
    virtual void UpdateUI() = 0;
    // The title follows the current data set's file.
    virtual void UpdateTitle() = 0;
    // Every data-dependent command off until the next UpdateUI.
    virtual void DisableAllCommands() = 0;
    // The tool windows show the current file: they go when it goes.
    virtual void HideToolWindows() = 0;
    virtual void FocusMainWindow() = 0;

    // The windows that show the current ray file follow its reload: the
    // histogram, the filter panel, the command states and the undo list.
    virtual void AfterReload(DataSet& dataSet) = 0;
    // Offers the modal repair of a ray file whose header flux disagrees with
    // its rays.
    virtual void OfferRepair(DataSet& dataSet) = 0;
    // Runs the modal EULUMDAT header editor over the data set's far field,
    // with the fields that must be filled in marked. True when the dialog
    // saved the file and closed the data set: the data set may then be gone.
    virtual bool RunFarFieldSaveDialog(DataSet& dataSet, bool markRequiredFields) = 0;
    // The transform dialog is open (the far-field window hides behind it).
    virtual bool IsTransformDialogShown() = 0;

    // The tool windows that show rays of the current data set: a new current
    // data set, a frame of the view, a data set about to be freed.
    virtual void ShowDataSetInToolWindows(DataSet* dataSet) = 0;
    virtual void RenderToolWindows() = 0;
    virtual void ForgetDataSet(int32_t id) = 0;
    // Hides the windows that read the current file while another one loads.
    virtual void HideRayWindows() = 0;
};

// A host without a main window: every call does nothing, the queries answer
// null or false. Tests and benchmarks derive their fakes from it.
class CNoWindowHost : public IWindowHost {
public:
    DataSet* GetCurrentDataSet() const override { return nullptr; }
    CViewFrame* GetView() const override { return nullptr; }
    wxWindow* DialogParent() override { return nullptr; }
    void UpdateUI() override {}
    void UpdateTitle() override {}
    void DisableAllCommands() override {}
    void HideToolWindows() override {}
    void FocusMainWindow() override {}
    void AfterReload(DataSet&) override {}
    void OfferRepair(DataSet&) override {}
    bool RunFarFieldSaveDialog(DataSet&, bool) override { return false; }
    bool IsTransformDialogShown() override { return false; }
    void ShowDataSetInToolWindows(DataSet*) override {}
    void RenderToolWindows() override {}
    void ForgetDataSet(int32_t) override {}
    void HideRayWindows() override {}
};

// The installed host, or a CNoWindowHost until the main window installs one.
IWindowHost& WindowHost();
// Installs a host (null restores the stand-in); returns the previous one.
IWindowHost* SetWindowHost(IWindowHost* host);
