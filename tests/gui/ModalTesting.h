#pragma once
// wx's modal-dialog expectations (wxTEST_DIALOG) with failures reported to
// gtest, and the expectations the tests share. Include it instead of
// <wx/testing.h>.
#include <gtest/gtest.h>

#include <wx/msgdlg.h>

#include <functional>

class GtestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS GtestModalHook
#include <wx/testing.h>

class GtestModalHook : public wxTestingModalHook {
public:
    GtestModalHook(const char* file, int line, const char* function) : wxTestingModalHook(file, line, function) {}

protected:
    void ReportFailure(const wxString& failure) override { ADD_FAILURE() << failure.utf8_str(); }
};

// Answers a message box after checking its caption and text.
class ExpectMessageBox final : public wxExpectModalBase<wxMessageDialog> {
public:
    ExpectMessageBox(const wxString& caption, const wxString& text, int answer = wxID_OK)
        : caption_(caption), text_(text), answer_(answer) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        EXPECT_EQ(dialog->GetTitle(), caption_);
        EXPECT_EQ(dialog->GetMessage(), text_);
        return answer_;
    }

private:
    wxString caption_, text_;
    int answer_;
};

// Ends a modal dialog of our own with `answer`.
template <class Dialog>
class AnswerDialog final : public wxExpectModalBase<Dialog, AnswerDialog<Dialog>> {
public:
    explicit AnswerDialog(int answer) : answer_(answer) {}

protected:
    int OnInvoked(Dialog*) const override { return answer_; }

private:
    int answer_;
};

// Runs `act` on one of our modal dialogs while the test hook holds it; `act`
// may show it (not modally) to draw and photograph it, and gives the answer.
template <class Dialog>
class DriveDialog final : public wxExpectModalBase<Dialog, DriveDialog<Dialog>> {
public:
    explicit DriveDialog(std::function<int(Dialog&)> act) : act_(std::move(act)) {}

protected:
    int OnInvoked(Dialog* dialog) const override { return act_(*dialog); }

private:
    std::function<int(Dialog&)> act_;
};
