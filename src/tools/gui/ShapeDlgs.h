#pragma once
// The parameter dialogs of the sphere, box and cylinder that the raytrace
// geometry dialog opens: centre and size, pre-filled from a shape of the
// same kind, a red line describing the full size as the user types, and
// "Ok", which installs the shape through the geometry dialog.
#include <wx/dialog.h>

#include <array>

#include "tools/RaytraceGeometry.h"

class CGeometryDlg;
class wxButton;
class wxStaticText;
class wxTextCtrl;
class wxTextValidator;

// An include-list validator of exactly these characters.
wxTextValidator CharListValidator(const char* characters);

// ---- layouts: their handlers only pass the event on ---------------------------

class CShapeDlgBase : public wxDialog {
public:
    CShapeDlgBase(wxWindow* parent, const wxString& title, const wxSize& size);

    std::array<wxTextCtrl*, 3> CenterFields{};
    wxStaticText* Description = nullptr;
    wxButton* OkButton = nullptr;

protected:
    // Adds the description line and "Ok" below the parameter rows.
    void FinishLayout(wxSizer* sizer, const wxString& description);
    wxTextCtrl* AddField(wxWindow* parent, wxSizer* sizer, const wxString& label, const wxString& value,
                         const wxSize& size = wxDefaultSize);
};

class CSphereDlg : public CShapeDlgBase {
public:
    CSphereDlg(wxWindow* parent, const wxString& title, const wxSize& size);
    ~CSphereDlg() override;
    wxTextCtrl* RadiusField = nullptr;

protected:
    virtual void OnRadiusText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
};

class CBoxDlg : public CShapeDlgBase {
public:
    CBoxDlg(wxWindow* parent, const wxString& title, const wxSize& size);
    ~CBoxDlg() override;
    std::array<wxTextCtrl*, 3> ExtentFields{};

protected:
    virtual void OnSizeXText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSizeYText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSizeZText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
};

class CCylinderDlg : public CShapeDlgBase {
public:
    CCylinderDlg(wxWindow* parent, const wxString& title, const wxSize& size);
    ~CCylinderDlg() override;
    wxTextCtrl* HalfHeightField = nullptr;
    wxTextCtrl* RadiusField = nullptr;

protected:
    virtual void OnHeightText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRadiusText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
};

// ---- implementations -----------------------------------------------------------

class CSphereDlgImp final : public CSphereDlg {
public:
    explicit CSphereDlgImp(CGeometryDlg* geometryDialog);
    TSphereFields Fields() const;
    void Ok() {
        wxCommandEvent e;
        OnOk(e);
    }

protected:
    void OnRadiusText(wxCommandEvent& event) override;
    void OnOk(wxCommandEvent& event) override;

private:
    CGeometryDlg* geometry_;
};

class CBoxDlgImp final : public CBoxDlg {
public:
    explicit CBoxDlgImp(CGeometryDlg* geometryDialog);
    TBoxFields Fields() const;
    void Ok() {
        wxCommandEvent e;
        OnOk(e);
    }

protected:
    void OnSizeXText(wxCommandEvent& event) override { OnSizeText(event); }
    void OnSizeYText(wxCommandEvent& event) override { OnSizeText(event); }
    void OnSizeZText(wxCommandEvent& event) override { OnSizeText(event); }
    void OnOk(wxCommandEvent& event) override;

private:
    void OnSizeText(wxCommandEvent& event);
    CGeometryDlg* geometry_;
};

class CCylinderDlgImp final : public CCylinderDlg {
public:
    explicit CCylinderDlgImp(CGeometryDlg* geometryDialog);
    TCylinderFields Fields() const;
    void Ok() {
        wxCommandEvent e;
        OnOk(e);
    }

protected:
    void OnHeightText(wxCommandEvent& event) override { OnSizeText(event); }
    void OnRadiusText(wxCommandEvent& event) override { OnSizeText(event); }
    void OnOk(wxCommandEvent& event) override;

private:
    void OnSizeText(wxCommandEvent& event);
    CGeometryDlg* geometry_;
};
