#pragma once
// "Eulumdat information": the EULUMDAT header of the current far field,
// read-only or editable with its save paths.
#include "ui/gui/ToolWindow.h"

class CLdtEditDlg : public CPlaceholderDialog {
public:
    CLdtEditDlg(wxWindow* parent, bool readOnly);

    // Marks the five fields that must be filled in before saving.
    void MarkRequiredFields() { RequiredFieldsMarked = true; }

    bool ReadOnly = false;
    bool RequiredFieldsMarked = false;
    // A save path wrote the file and closed the document.
    bool DocumentClosed = false;
};
