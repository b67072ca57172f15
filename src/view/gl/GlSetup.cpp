#include "view/gl/GlSetup.h"

#include <GL/glew.h>

namespace {
bool initialised = false;
}

void DrainGlErrors() {
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

bool InitGlFunctions() {
    if (!initialised) {
        glewExperimental = GL_FALSE;
        initialised = glewInit() == GLEW_OK;
    }
    DrainGlErrors();
    return initialised;
}

bool HasBufferObjects() { return initialised && GLEW_VERSION_1_5; }

void ReadBackBufferRgb(int width, int height, unsigned char* pixels) {
    // Rows of width * 3 bytes are packed tight: the default alignment of 4
    // would pad them and overrun the block.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    glPopClientAttrib();
}
