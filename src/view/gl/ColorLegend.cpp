#include "view/gl/ColorLegend.h"

#include <GL/glew.h>

#include "view/LegendImage.h"
#include "view/gl/GlFonts.h"

ColorLegend& CreateColorLegend(ColorLegend& legend, BitmapFont* font) {
    // Opaque: the heat ramp passes through pure red, which a colour-keyed
    // upload would punch out as a transparent stripe.
    const std::vector<unsigned char> grey = BuildLegendImage(true);
    legend.greyTexture = CreateOpaqueTexture(grey.data(), kLegendImageWidth, kLegendImageHeight);
    const std::vector<unsigned char> heat = BuildLegendImage(false);
    legend.heatTexture = CreateOpaqueTexture(heat.data(), kLegendImageWidth, kLegendImageHeight);
    legend.font = font;
    return legend;
}

void DrawColorLegend(const ColorLegend& legend) {
    const int w = legend.width, h = legend.height;
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
    BindOverlayTexture(legend.step == 0 ? legend.greyTexture : legend.heatTexture);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, 0, h, 1, -1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Texture row 0, the top of the ramp, at the top of the bar.
    const int left = w - kLegendBarWidth, top = h - kLegendBarTopMargin;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(left, top);
    glTexCoord2f(1, 0);
    glVertex2i(w, top);
    glTexCoord2f(1, 1);
    glVertex2i(w, kLegendBarBottom);
    glTexCoord2f(0, 1);
    glVertex2i(left, kLegendBarBottom);
    glEnd();
    glPopMatrix();

    // Bitmap text is textured like any fragment: the labels would take the
    // ramp's colour at the last texture coordinate instead of their own.
    UnbindOverlayTexture();
    if (legend.font) {
        legend.font->Begin(false, 0, 1, 1, false);
        for (const LegendLabel& label : LegendLabels(legend.minimum, legend.step, h))
            legend.font->Printf(w - kLegendLabelInset, label.y, "%.2e", label.value);
        legend.font->End();
    }

    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
}
