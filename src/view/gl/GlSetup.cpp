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
