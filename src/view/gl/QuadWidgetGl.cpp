// The GL half of QuadWidget; the record and its hit tests are in the engine.
#include <GL/glew.h>

#include "view/QuadWidget.h"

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

void QuadWidget::Draw(bool flip) const {
    int hw = 0, hh = 0;
    PushQuadTransform(*this, hw, hh);
    if (flip) {
        glMatrixMode(GL_TEXTURE);
        glScalef(1, -1, 1);
    }
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glColor4fv(bottomLeft.data());
    glVertex2i(-hw, -hh);
    glTexCoord2f(1, 1);
    glColor4fv(bottomRight.data());
    glVertex2i(hw, -hh);
    glTexCoord2f(1, 0);
    glColor4fv(topRight.data());
    glVertex2i(hw, hh);
    glTexCoord2f(0, 0);
    glColor4fv(topLeft.data());
    glVertex2i(-hw, hh);
    glEnd();
    if (flip) {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
    glPopMatrix();
}

void QuadWidget::DrawOutline(float r, float g, float b) const {
    int hw = 0, hh = 0;
    PushQuadTransform(*this, hw, hh);
    glBegin(GL_LINE_LOOP);
    glColor4f(r, g, b, bottomLeft[3]);
    glVertex2i(-hw, -hh);
    glColor4f(r, g, b, topLeft[3]);
    glVertex2i(-hw, hh);
    glColor4f(r, g, b, topRight[3]);
    glVertex2i(hw, hh);
    glColor4f(r, g, b, bottomRight[3]);
    glVertex2i(hw, -hh);
    glEnd();
    glPopMatrix();
}
