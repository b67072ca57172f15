#pragma once
// The far-field edits' host in the program: the view's loading overlay and
// redraw, the toolkit's event loop and the far-field tools window.
#include <memory>

#include "farfield/FarFieldEdit.h"

class CMainFrame;

std::unique_ptr<IFarFieldEditHost> MakeFarFieldEditHost(CMainFrame& mainFrame);
