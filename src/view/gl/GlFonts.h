#pragma once
// Display-list fonts for the GL overlays: a screen-aligned bitmap font for 2D
// labels and an outline font for text placed in the 3D scene. Glyphs come
// from a system font found through fontconfig (bold sans-serif for bitmaps,
// bold monospace for outlines) and rendered with FreeType.
//
// Texts are Latin-1 bytes (the degree sign is 0xB0). Every call, the
// destructors included, needs the GL context the font was made in to be
// current.
#include <array>
#include <memory>
#include <string>

// Where a bitmap glyph draws, in window pixels from the pen on the baseline,
// which texels of the font's atlas it shows, and how far it moves the pen.
struct BitmapGlyph {
    bool inked = false;  // false: nothing to draw (a space, or a byte with no glyph)
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float s0 = 0, t0 = 0, s1 = 0, t1 = 0;
    float advance = 0;
};

class BitmapFont {
public:
    // Glyph lists exist for the characters kFirstChar..255, one list each:
    // a quad textured from `atlasTexture` (alpha only; drawn in window pixels,
    // so texels map one to one), then a move of the pen by the advance. A
    // caller of the lists binds the atlas with 2D texturing and an alpha test
    // on; Print needs none of that.
    static constexpr int kFirstChar = 32;
    static constexpr int kListCount = 256 - kFirstChar;

    // Renders the glyphs at `pixelHeight` pixels per em. When no font file
    // can be loaded, the glyphs do not fit in one texture or GL has no list
    // or texture names left, the font is empty (IsValid() false) and draws
    // nothing. Leaves the texture binding and the pixel unpacking as they were.
    static std::unique_ptr<BitmapFont> Create(int pixelHeight);
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    bool IsValid() const { return listBase != 0; }

    // Sets up 2D drawing in window pixels (y from the bottom) in colour
    // (r, g, b): pushes the projection and model-view matrices. With
    // `useOwnViewport` the viewport becomes (0, 0, width, height) of this
    // record (and stays so after End); otherwise the current viewport is used.
    void Begin(bool centred, float r, float g, float b, bool useOwnViewport);
    // Draws a printf-formatted text (C locale, cut to 255 bytes) with its
    // baseline starting at (x, y); a centred text is shifted left by an
    // estimate of half its width (see BitmapTextStartX). Null draws nothing.
    // The text lies over the scene whatever the depth buffer holds, is
    // clipped where it runs out of the viewport, and leaves every GL state
    // but those of Begin as it found it.
    void Printf(int x, int y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void Print(int x, int y, const std::string& latin1);
    // Pops the matrices of Begin and clears the centred flag.
    void End();

    int pixelHeight = 0;
    bool centred = false;
    unsigned listBase = 0;      // list of character c is listBase + c - kFirstChar
    unsigned atlasTexture = 0;  // every glyph's pixels, in one texture
    int width = 0;              // own viewport, kept equal to the view's client size
    int height = 0;
    std::string fontFile;  // what fontconfig chose; empty when nothing was made

private:
    BitmapFont() = default;
    std::array<BitmapGlyph, kListCount> glyphs_{};  // what the lists hold, for drawing a text in one batch
};

// Size and placement of one outline glyph, in ems.
struct GlyphMetrics {
    float blackBoxX = 0, blackBoxY = 0;  // size of the inked box
    float originX = 0, originY = 0;      // upper-left corner of the inked box from the pen position
    float cellIncX = 0, cellIncY = 0;    // pen advance
};

class OutlineFont {
public:
    static constexpr int kListCount = 256;  // one list for every byte
    // Depth of the glyph solids, in ems: the front face lies at z = 0, the
    // back face at z = -kExtrusion.
    static constexpr float kExtrusion = 0.01f;

    ~OutlineFont();
    OutlineFont(const OutlineFont&) = delete;
    OutlineFont& operator=(const OutlineFont&) = delete;

    bool IsValid() const { return listBase != 0; }

    unsigned listBase = 0;  // list of character c is listBase + c
    std::array<GlyphMetrics, 256> metrics{};
    // Set by callers around texts that DrawText3D should centre on x.
    bool centred = false;
    std::string fontFile;

private:
    OutlineFont() = default;
    friend std::unique_ptr<OutlineFont> CreateOutlineFont();
};

// Makes filled glyph solids for all 256 bytes, 1.0 = one em, each list ending
// with a move of the pen by the glyph's advance. Empty font (IsValid() false)
// when no scalable font can be loaded or no list names are left.
std::unique_ptr<OutlineFont> CreateOutlineFont();

// Draws a printf-formatted text (C locale, cut to 255 bytes) at the scene
// point (x, y, z), `size` scene units per em, facing the viewer whatever the
// camera's rotation and scale. When font.centred is set the text starts
// Text3DWidth / 1.8 to the left of x. Null format draws nothing.
void DrawText3D(const OutlineFont& font, float x, float y, float z, float size, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
