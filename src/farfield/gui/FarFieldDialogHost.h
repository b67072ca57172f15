#pragma once
// What the far-field dialogs need of the program around them: the far field
// of the current data set, asked for at each step, and the few things they
// do to the view. The main window implements it; nothing here knows the
// data sets or the view.
#include <memory>
#include <string>

#include "farfield/FernInterface.h"

class wxWindow;

class IFarFieldDialogHost {
public:
    virtual ~IFarFieldDialogHost() = default;
    // The current data set's far field; null without one.
    virtual IFernInterface* CurrentFarField() = 0;
    // That far field was computed from the data set's ray file.
    virtual bool CurrentFarFieldFromRays() = 0;
    // The file-dialog filter for saving the current data set.
    virtual std::string CurrentSaveFilter() = 0;
    // Closes the current data set's gallery entry, by its file path: its far
    // field is freed.
    virtual void CloseCurrentDocument() = 0;
    // A far-field file read outside the gallery, sized to the view, with the
    // view's GL context left current; null, the reason shown, when it cannot
    // be read.
    virtual std::unique_ptr<IFernInterface> OpenFarFieldFile(const std::string& path) = 0;
    // What the view shows changed: a frame is due.
    virtual void RedrawView() = 0;
    // The parent of the file dialogs (the main window).
    virtual wxWindow* DialogParent() = 0;
};
