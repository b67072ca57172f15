#pragma once
// The view's render loop without GL or windows: frame timing on an injected
// clock, the low-free-memory warning, when to draw and when to rest, and the
// small decisions of a frame (names of batch screenshots, the intensity
// readout). The canvas (view/gui/ViewFrame.h) drives them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Platform.h"

class IFernInterface;

// ---- process-wide view state ------------------------------------------------

// Seconds the previous frame took (at most kMaxFrameSeconds); every
// animation and drag step of the view is scaled by it.
extern float FrameTime;
// The screenshot dialog is open / a batch of screenshots runs: the data
// commands stay disabled meanwhile.
extern bool ScreenshotDialogShown;
extern bool BatchScreenshotRunning;
// The "i" command: show the far field's intensity under the mouse.
extern bool ShowIntensityUnderCursor;
// The point of the far-field solid under the mouse, written by its drawing.
extern double FarFieldCursorPoint[3];

// A frame after a rest would otherwise report the whole rest as its time and
// make the next drag step or animation jump.
constexpr float kMaxFrameSeconds = 0.25f;

// Asks for continuous frames because something on screen moves (an
// animation, a loading bar); cleared by the view after each frame.
void KeepAnimating();
bool AnimationRequested();
void ClearAnimationRequest();

// ---- frame timing -------------------------------------------------------------

class CFrameTimer {
public:
    explicit CFrameTimer(IFrameClock& clock) : clock_(clock) {}
    // Takes the clock's reading as the previous frame's end.
    void Start();
    // Seconds since the previous call (or Start), capped at `cap`; 0 when
    // the clock gives no usable frequency or runs backwards.
    float Tick(float cap = kMaxFrameSeconds);

private:
    IFrameClock& clock_;
    int64_t previous_ = 0;
    bool started_ = false;
};

// ---- free memory ----------------------------------------------------------------

constexpr float kMemoryCheckSeconds = 30.0f;
constexpr int64_t kLowMemoryMegabytes = 100;
extern const char* const LowMemoryText;

// Checks the free physical memory every 30 s of running time; while it stays
// below 100 MB it warns after 30, 60, 120 ... s, and once it recovers the
// interval is 30 s again.
class CMemoryWatch {
public:
    explicit CMemoryWatch(IMemoryProbe& probe) : probe_(probe) {}
    // Adds `seconds` of running time; true when the warning is due now.
    bool Advance(float seconds);

    float elapsed = 0;
    float interval = kMemoryCheckSeconds;

private:
    IMemoryProbe& probe_;
};

// ---- resting between frames ---------------------------------------------------

// Decides, at each idle step, whether the view draws a frame and whether it
// asks for the next idle step at once. It draws continuously while the user
// works with it, something animates, or work is queued, and rests (no frame,
// no spinning) when nothing changes.
class CRenderPacer {
public:
    // `lingerSeconds`: how long frames keep coming after the last input.
    explicit CRenderPacer(IFrameClock& clock, double lingerSeconds = 1.0) : clock_(clock), linger_(lingerSeconds) {}
    // Something the next frame must show changed.
    void Invalidate() { dirty_ = true; }
    // The user moved, clicked or typed: draw continuously for a while.
    void NoteInput();
    // `busy`: an animation, a batch, queued files or other work that wants
    // frames now.
    bool ShouldRender(bool busy);
    bool WantsMoreIdle(bool busy);
    void FrameDrawn() { dirty_ = false; }

private:
    bool Lingering();
    IFrameClock& clock_;
    double linger_;
    int64_t inputAt_ = 0;
    bool input_ = false;
    bool dirty_ = true;
};

// ---- small decisions of a frame ---------------------------------------------------

// The file of a batch screenshot: the directory, the file name of the data
// set without its directory and last extension (the whole name when it has
// no extension), and ".png" for the format "PNG", else ".bmp".
std::string BatchScreenshotPath(const std::string& directory, const std::string& dataSetPath,
                                const std::string& format);

// The far-field window shows only while it has something to draw and a
// data set is current in the plain view: no gallery, loading overlay,
// screenshots (dialog or batch) or transform dialog. An empty window would
// only cover the view.
bool FarFieldWindowWanted(bool windowHasContent, bool dataSetCurrent, bool galleryMode, bool loadingOverlayShown,
                          bool screenshots, bool transformDialogShown);

// The intensity under the mouse over a far field shown as a solid or a
// wireframe: two centred lines above the mouse (y from the top), the
// intensity and the angles. Empty when the readout is off
// (ShowIntensityUnderCursor), the far field is drawn as a polar diagram or
// in mirror mode, or the cursor point lies beyond its maximum.
struct ReadoutLine {
    int x = 0, y = 0;  // pixels, y from the bottom
    std::string text;  // Latin-1
};
std::vector<ReadoutLine> IntensityReadout(const IFernInterface& farField, const double cursorPoint[3], int mouseX,
                                          int mouseY, int clientHeight);
