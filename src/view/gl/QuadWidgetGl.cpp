// The GL half of QuadWidget; the record and its hit tests are in the engine.
#include <GL/glew.h>

#include "view/gl/QuadWidgetGl.h"

namespace {
// Moves the model-view to the quad's centre with its animation applied;
// returns the integer half sizes the corners sit at.
void PushQuadTransform(const QuadWidget& quad, int& hw, int& hh) {
    hw = quad.w / 2;
    hh = quad.h / 2;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(float(quad.x + hw), float(quad.y + hh), 0);
    glTranslatef(quad.offsetX, quad.offsetY, 0);
    glRotatef(quad.rotationX, 1, 0, 0);
    glRotatef(quad.rotationY, 0, 1, 0);
    glScalef(quad.scaleX, quad.scaleY, 1);
}
}  // namespace

void DrawQuad(const QuadWidget& quad, bool flip) {
    int hw = 0, hh = 0;
    PushQuadTransform(quad, hw, hh);
    if (flip) {
        glMatrixMode(GL_TEXTURE);
        glScalef(1, -1, 1);
    }
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glColor4fv(quad.bottomLeft.data());
    glVertex2i(-hw, -hh);
    glTexCoord2f(1, 1);
    glColor4fv(quad.bottomRight.data());
    glVertex2i(hw, -hh);
    glTexCoord2f(1, 0);
    glColor4fv(quad.topRight.data());
    glVertex2i(hw, hh);
    glTexCoord2f(0, 0);
    glColor4fv(quad.topLeft.data());
    glVertex2i(-hw, hh);
    glEnd();
    if (flip) {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
    glPopMatrix();
}

void DrawQuadOutline(const QuadWidget& quad, float r, float g, float b) {
    int hw = 0, hh = 0;
    PushQuadTransform(quad, hw, hh);
    glBegin(GL_LINE_LOOP);
    glColor4f(r, g, b, quad.bottomLeft[3]);
    glVertex2i(-hw, -hh);
    glColor4f(r, g, b, quad.topLeft[3]);
    glVertex2i(-hw, hh);
    glColor4f(r, g, b, quad.topRight[3]);
    glVertex2i(hw, hh);
    glColor4f(r, g, b, quad.bottomRight[3]);
    glVertex2i(hw, -hh);
    glEnd();
    glPopMatrix();
}
