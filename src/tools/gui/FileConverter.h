#pragma once
// "Convert current ray file": a button per ray-file format and "All". The
// format of the current file (told by its content) has none to press. Made
// once by the main window and run modally; a conversion shows its progress
// over it, with a gauge and "Cancel".
#include <wx/dialog.h>

#include <array>
#include <memory>

#include "tools/RayConverter.h"

class IWindowHost;
class wxButton;
class wxStaticText;

// The layout: the information label over seven buttons whose click
// handlers only pass the event on.
class CRayConverterBase : public wxDialog {
public:
    CRayConverterBase(wxWindow* parent, const wxString& title, const wxSize& size);
    ~CRayConverterBase() override;

    wxStaticText* InformationText = nullptr;
    // ASAP, Zemax, TracePro, Speos, Light tools, Lucidshape, All (ConverterButton order).
    std::array<wxButton*, kConverterButtons> Buttons{};

protected:
    virtual void OnConvertToAsap(wxCommandEvent& event) { event.Skip(); }
    virtual void OnConvertToZemax(wxCommandEvent& event) { event.Skip(); }
    virtual void OnConvertToTracePro(wxCommandEvent& event) { event.Skip(); }
    virtual void OnConvertToSpeos(wxCommandEvent& event) { event.Skip(); }
    virtual void OnConvertToLightTools(wxCommandEvent& event) { event.Skip(); }
    virtual void OnConvertToLucidShape(wxCommandEvent& event) { event.Skip(); }
    virtual void OnConvertToAll(wxCommandEvent& event) { event.Skip(); }

private:
    using Handler = void (CRayConverterBase::*)(wxCommandEvent&);
    static const std::array<Handler, kConverterButtons> kHandlers;
};

class FileConverter final : public CRayConverterBase {
public:
    FileConverter(wxWindow* parent, IWindowHost& host);

    // Enables the buttons that make sense for the current data set's file,
    // whose format is told by its content now (not as it was opened).
    void UpdateButtons();

    // The clock and the disk (tests fix them); null restores the system's.
    void SetPlatform(IConverterPlatform* platform);
    // The last click's run (for tests).
    const TConversionRun& LastRun() const { return lastRun_; }
    // True while a conversion runs: every button is off and the close box waits.
    bool IsConverting() const { return converting_; }

protected:
    void OnConvertToAsap(wxCommandEvent&) override { Convert(ConvertToAsap); }
    void OnConvertToZemax(wxCommandEvent&) override { Convert(ConvertToZemax); }
    void OnConvertToTracePro(wxCommandEvent&) override { Convert(ConvertToTracePro); }
    void OnConvertToSpeos(wxCommandEvent&) override { Convert(ConvertToSpeos); }
    void OnConvertToLightTools(wxCommandEvent&) override { Convert(ConvertToLightTools); }
    void OnConvertToLucidShape(wxCommandEvent&) override { Convert(ConvertToLucidShape); }
    void OnConvertToAll(wxCommandEvent&) override { Convert(ConvertToAll); }

private:
    void Convert(int button);
    void OnClose(wxCloseEvent& event);

    IWindowHost& host_;
    CSystemConverterPlatform systemPlatform_;
    IConverterPlatform* platform_ = &systemPlatform_;
    TConversionRun lastRun_;
    bool converting_ = false;
};
