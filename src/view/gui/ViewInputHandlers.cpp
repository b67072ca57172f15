// Mouse and keys in the 3D view: the left button turns the camera or drags
// the filter handles, the right button aims the direction and plane filters
// or sizes the sphere filter, the wheel and the zoom keys zoom, the arrow
// keys turn, and F11, F12, Page Up/Down and i do their own jobs.
#include <GL/glew.h>

#include "farfield/FernInterface.h"
#include "rayfile/RayFileDocument.h"
#include "view/Camera.h"
#include "view/FilterPanel.h"
#include "view/RenderLoop.h"
#include "view/ViewInput.h"
#include "view/gl/CameraGl.h"
#include "view/gui/FilterViews.h"
#include "view/gui/ViewFrame.h"
#include "view/gui/ViewKeys.h"
#include "view/gui/ViewLoading.h"

bool CViewFrame::PrepareScenePick() {
    if (!GLInitialised || !MakeCurrent()) return false;
    SetViewportSize(ClientWidth, ClientHeight);
    if (CurrentDataSet && CurrentDataSet->Kind == KindNearField && CurrentDataSet->RayFile)
        CameraZoom = 2 * CurrentDataSet->RayDisplay.zoomExtent;
    SetProjection();
    ApplyCamera();
    return true;
}

void CViewFrame::RenderAllViews() {
    Render();
    host_.RenderToolWindows();
    FilterViewList::RenderAll();
}

void CViewFrame::PickHover() {
    if (!CurrentDataSet || !scene_.moveGizmo || !scene_.sphereGizmo) return;
    const bool wasSelected = scene_.moveGizmo->HasSelection() || scene_.sphereGizmo->HasSelection();
    scene_.moveGizmo->SelectHandle(PickNothing);
    scene_.sphereGizmo->SelectHandle(PickNothing);
    if (!PrepareScenePick()) return;
    BeginPick(MouseX, MouseY);
    scene_.DrawPickables(*CurrentDataSet, FilterPanel());
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glFlush();
    const int hits = glRenderMode(GL_RENDER);
    const uint32_t name = hits > 0 ? NearestPickName(hits, PickBuffer) : 0;
    if (name >= PickBoxArrowX && name <= PickBoxSquareXZ) scene_.moveGizmo->SelectHandle(int(name));
    else if (name >= PickSphereArrowX && name <= PickSphereArrowZ) scene_.sphereGizmo->SelectHandle(int(name));
    if (wasSelected || name != 0) Invalidate();  // the highlight moved
}

void CViewFrame::PickFilterDirection() {
    if (!PrepareScenePick()) return;
    const TraceRay ray = PickRay(MouseX, MouseY);
    Vector3d hit;
    if (!IntersectRaySphere(ray, Vector4d{0, 0, 0, 1}, CurrentDataSet->GetSceneExtent(), hit)) return;
    double horizontal = 0, vertical = 0;
    if (!AimAngles(hit, horizontal, vertical)) return;
    FilterPanel().SetDirectionVerticalAngle(vertical);
    FilterPanel().SetDirectionHorizontalAngle(horizontal);
}

void CViewFrame::PickFilterPlane() {
    if (!PrepareScenePick()) return;
    Vector3d p;
    FilterPanel().GetPlanePosition(p.x, p.y, p.z);
    const TraceRay ray = PickRay(MouseX, MouseY);
    Vector3d hit;
    if (!IntersectRaySphere(ray, Vector4d{p.x, p.y, p.z, 1}, CurrentDataSet->GetSceneExtent() / 1.5f, hit)) return;
    double horizontal = 0, vertical = 0;
    if (!AimAngles({hit.x - p.x, hit.y - p.y, hit.z - p.z}, horizontal, vertical)) return;
    FilterPanel().SetPlaneVerticalAngle(float(vertical));
    FilterPanel().SetPlaneHorizontalAngle(float(horizontal));
}

bool CViewFrame::DragSelectedGizmo(int x, int y, int dx, int dy) {
    if (!CurrentDataSet || !scene_.moveGizmo || !scene_.sphereGizmo) return false;
    const bool box = scene_.moveGizmo->HasSelection();
    if (!box && !scene_.sphereGizmo->HasSelection()) return false;
    if (!PrepareScenePick()) return true;
    const float extent = CurrentDataSet->GetSceneExtent();
    if (box) scene_.moveGizmo->Drag(x, y, dx, dy, extent, FilterPanel());
    else scene_.sphereGizmo->Drag(x, y, dx, dy, extent, FilterPanel());
    Invalidate();
    return true;
}

void CViewFrame::MirrorHalfUnderPointer(IFernInterface& farField) {
    // Dropped, not kept for later, while a document is busy: a far-field
    // edit that yielded would have its mesh rebuilt under it.
    if (IsDocumentBusy()) return;
    // The side is the one under the pointer now, not at the last frame.
    Render();
    farField.MirrorHalf();
    host_.UpdateUI();
    Invalidate();
}

void CViewFrame::OnMouse(wxMouseEvent& event) {
    pacer_->NoteInput();
    // No input changes anything while a batch of screenshots runs.
    if (!GLInitialised || BatchScreenshotRunning) return;
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) {
        OnMouseWheel(event);
        return;
    }
    if (!mouseSeen_) {
        mouseSeen_ = true;
        lastMouseX_ = event.GetX();
        lastMouseY_ = event.GetY();
    }
    // Old minus new: positive when the mouse went left or up.
    const int movedX = lastMouseX_ - event.GetX();
    const int movedY = lastMouseY_ - event.GetY();
    MouseX = event.GetX();
    MouseY = event.GetY();
    overlays_->closeButton.UpdateHover(MouseX, MouseY);
    if (event.LeftDown()) {
        if (GalleryMode) overlays_->gallery.HandleClick(MouseX, ClientHeight - MouseY);
        else if (overlays_->closeButton.Contains(MouseX, MouseY)) ClickCloseButton();
    }
    // The gallery fills the view: the data set behind it is not steered.
    const bool steering = CurrentDataSet && !GalleryMode;
    if ((movedX != 0 || movedY != 0) && !event.LeftIsDown() && steering) PickHover();

    // A far field waiting for the mirror's click takes the press, once: the
    // motion events while the button is held mirror nothing more.
    IFernInterface* mirroring = steering && CurrentDataSet->Kind == KindFarField && CurrentDataSet->FarField &&
                                        CurrentDataSet->FarField->pickMode == 1
                                    ? CurrentDataSet->FarField.get()
                                    : nullptr;
    if (mirroring) {
        if (event.RightDown()) MirrorHalfUnderPointer(*mirroring);
    } else if (event.RightIsDown() && steering) {
        IFilterPanel& panel = FilterPanel();
        const int page = panel.GetActivePageCode();
        const int flags = panel.GetFilterFlags();
        if (page == DirectionPage && (flags & (ConusDirectionFilter | PyramidDirectionFilter))) {
            PickFilterDirection();
        } else if (page == PlanePage && (flags & PlaneFilter)) {
            PickFilterPlane();
        } else if (page == PositionPage && (flags & SphereFilter) && scene_.sphereGizmo && PrepareScenePick()) {
            DragFilterRadius(*scene_.sphereGizmo, MouseX, MouseY, movedX, movedY, CurrentDataSet->GetSceneExtent(),
                             panel);
        }
        Invalidate();
    }
    if (event.LeftIsDown() && steering && !DragSelectedGizmo(MouseX, MouseY, movedX, movedY)) {
        // A fixed turn per event, however far the mouse went.
        DragCameraSteps(movedX, movedY, CameraStepX, CameraStepY);
        RenderAllViews();
    }
    lastMouseX_ = event.GetX();
    lastMouseY_ = event.GetY();
    event.Skip();
}

void CViewFrame::OnMouseWheel(wxMouseEvent& event) {
    if (!CurrentDataSet || BatchScreenshotRunning || GalleryMode) return;
    CurrentDataSet->Zoom(WheelZoomStep(event.GetWheelRotation(), FrameTime));
    RenderAllViews();
}

void CViewFrame::OnKeyDown(wxKeyEvent& event) {
    pacer_->NoteInput();
    if (BatchScreenshotRunning) return;
    const ViewKey key = ViewKeyOf(event);
    if (key == ViewKey::Other) {
        event.Skip();
        return;
    }
    const ViewKeyEffect effect = InterpretViewKey(key, event.ControlDown());
    if (effect.toggleGallery) {
        ToggleGallery();
        RenderAllViews();
        return;
    }
    DataSet* dataSet = GalleryMode ? nullptr : CurrentDataSet;
    // A pass over the document yields to the event loop: its rays must not
    // be rebuilt or reloaded under it.
    const bool raysMayChange = dataSet && !IsDocumentBusy() && MakeCurrent();
    if (dataSet) {
        if (effect.zoomFrames != 0) dataSet->Zoom(float(effect.zoomFrames) * FrameTime);
        if (effect.rayLengthSteps != 0 && dataSet->Kind == KindNearField && dataSet->RayFile && raysMayChange)
            dataSet->RayDisplay.AdjustRayLengthScale(*dataSet->RayFile, float(effect.rayLengthSteps));
        if (effect.reload && raysMayChange) {
            dataSet->Reload();
            host_.AfterReload(*dataSet);
        }
        if (effect.cameraStepX != 0) CameraStepX = effect.cameraStepX;
        if (effect.cameraStepY != 0) CameraStepY = effect.cameraStepY;
        if (effect.toggleIntensityReadout) {
            ShowIntensityUnderCursor = !ShowIntensityUnderCursor;
            // The readout tool follows the flag.
            host_.UpdateUI();
        }
    }
    Invalidate();
    RenderAllViews();
}
