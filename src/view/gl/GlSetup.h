#pragma once
// OpenGL start-up in one place. Call after a context is current for the
// first time, before any other GL call of ours.

// Loads the entry points through GLEW and drains stale errors so that a later
// out-of-memory test is never blamed on an earlier call. False when GLEW fails.
bool InitGlFunctions();
// True when OpenGL 1.5 buffer objects can be used. The version decides, not the
// extension list: drivers that report 1.4 may still list the ARB extension.
bool HasBufferObjects();
// Discards every pending GL error.
void DrainGlErrors();

// Reads the back buffer's lower-left width x height block as tight RGB rows
// (bottom row first) into `pixels`. Call before SwapBuffers: the back buffer
// is undefined after the swap.
void ReadBackBufferRgb(int width, int height, unsigned char* pixels);
