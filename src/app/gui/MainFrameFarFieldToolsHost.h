/*
 * Declares the adapter through which the far-field tools window queries and drives the main frame.
 * It keeps only a reference to the frame, so the frame must outlive it.
 */
#pragma once
// The main window and its view as the far-field tools window sees them.
#include "farfield/FarFieldTools.h"

class CMainFrame;

class CMainFrameFarFieldToolsHost final : public IFarFieldToolsHost {
public:
    explicit CMainFrameFarFieldToolsHost(CMainFrame& frame) : frame_(frame) {}

    bool HasCurrentDataSet() const override;
    bool CurrentShowsFarField() const override;
    IFernInterface* CurrentFarField() const override;
    void FocusMainWindow() override;
    void DisableAllCommands() override;
    void UpdateCommands() override;
    void ShowOverlay(const std::string& text, bool progressBar) override;
    void SetCameraRotation(double x, double y, double z, double w) override;
    bool IsDocumentBusy() const override;

private:
    CMainFrame& frame_;
};
