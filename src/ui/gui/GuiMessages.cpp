/*
 * Shows the engine's messages and yes/no questions as wxWidgets message boxes, translating text
 * and caption first. A message from another thread is queued onto the GUI thread with CallAfter,
 * carrying copies of its strings. With no application object it is dropped. Questions may be asked
 * on the GUI thread only.
 */
#include "ui/gui/GuiMessages.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

namespace {
// Information, and any value the switch does not list, gets the information icon.
long IconStyle(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Error: return wxICON_ERROR;
        case MessageIcon::Warning: return wxICON_WARNING;
        case MessageIcon::Question: return wxICON_QUESTION;
        case MessageIcon::Information: break;
    }
    return wxICON_INFORMATION;
}

void ShowBox(const std::string& text, const std::string& caption, MessageIcon icon) {
    wxMessageBox(wxGetTranslation(wxString::FromUTF8(text)), wxGetTranslation(wxString::FromUTF8(caption)),
                 wxOK | IconStyle(icon));
}
}  // namespace

void CGuiMessages::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
    if (wxThread::IsMain()) {
        ShowBox(text, caption, icon);
    } else if (wxTheApp) {
        wxTheApp->CallAfter([text, caption, icon] { ShowBox(text, caption, icon); });
    }
}

bool CGuiMessages::AskYesNo(const std::string& text, const std::string& caption) {
    wxASSERT_MSG(wxThread::IsMain(), "questions are asked on the GUI thread only");
    return wxMessageBox(wxGetTranslation(wxString::FromUTF8(text)), wxGetTranslation(wxString::FromUTF8(caption)),
                        wxYES_NO | wxICON_QUESTION) == wxYES;
}
