#include "view/gl/GlFonts.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <deque>
#include <vector>

#include "core/NumberText.h"
#include "core/TextFormat.h"
#include "view/gl/Textures.h"

namespace {

// The faces the overlays were designed for come first; fontconfig substitutes
// what the system has (DejaVu or Liberation on Debian). The fixed paths are
// the packages the README installs, for systems whose fontconfig is broken.
const char* const kBitmapFaces[] = {"Tahoma:bold", "DejaVu Sans:bold", "Liberation Sans:bold",
                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
const char* const kOutlineFaces[] = {"Courier New:bold", "Liberation Mono:bold", "DejaVu Sans Mono:bold",
                                     "/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf",
                                     "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"};

std::string MatchFontFile(const char* pattern) {
    if (pattern[0] == '/') return pattern;
    std::string file;
    if (!FcInit()) return file;
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!wanted) return file;
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, wanted, &result);
    FcChar8* path = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(wanted);
    return file;
}

// A FreeType library with one face, released together.
class FreeTypeFace {
public:
    ~FreeTypeFace() {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }

    // Opens the first candidate that loads and is scalable; false when none.
    template <size_t N>
    bool OpenFirst(const char* const (&candidates)[N]) {
        if (!library_ && FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return false;
        }
        for (const char* candidate : candidates) {
            const std::string path = MatchFontFile(candidate);
            if (path.empty()) continue;
            FT_Face face = nullptr;
            if (FT_New_Face(library_, path.c_str(), 0, &face) != 0) continue;
            if (!FT_IS_SCALABLE(face)) {
                FT_Done_Face(face);
                continue;
            }
            face_ = face;
            file_ = path;
            return true;
        }
        return false;
    }

    FT_Face Face() const { return face_; }
    const std::string& File() const { return file_; }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    std::string file_;
};

// Bytes are Latin-1, whose code points equal Unicode's. C1 controls
// (0x80..0x9F) have no glyph and draw nothing.
FT_UInt GlyphIndexOfByte(FT_Face face, int byte) {
    if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) return 0;
    return FT_Get_Char_Index(face, FT_ULong(byte));
}

// --- bitmap glyphs --------------------------------------------------------

// One rendered glyph: its inked box as coverage bytes (0 or 255, rows
// bottom-up), placed relative to the pen on the baseline, and where the box
// lands in the atlas.
struct AtlasGlyph {
    bool present = false;      // false: the byte has no glyph and its list stays empty
    int left = 0, bottom = 0;  // lower-left corner of the box from the pen
    int width = 0, rows = 0;
    float advance = 0;
    std::vector<GLubyte> coverage;
    int atlasX = 0, atlasY = 0;
};

// Renders the byte's glyph with FreeType's 1-bit rasteriser, so that texels
// are either fully inked or empty and the text stays as crisp as a bitmap.
AtlasGlyph RenderAtlasGlyph(FT_Face face, int byte) {
    AtlasGlyph glyph;
    const FT_UInt index = GlyphIndexOfByte(face, byte);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return glyph;
    const FT_GlyphSlot slot = face->glyph;
    glyph.present = true;
    glyph.advance = float(std::lround(slot->advance.x / 64.0));
    const FT_Bitmap& bitmap = slot->bitmap;
    const int w = int(bitmap.width);
    const int rows = int(bitmap.rows);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || w == 0 || rows == 0 || !bitmap.buffer) return glyph;
    glyph.left = slot->bitmap_left;
    glyph.bottom = slot->bitmap_top - rows;
    glyph.width = w;
    glyph.rows = rows;
    glyph.coverage.resize(size_t(w) * size_t(rows));
    const size_t pitch = size_t(std::abs(bitmap.pitch));
    for (int r = 0; r < rows; ++r) {
        // A negative pitch means FreeType already stored the rows bottom-up.
        const int sourceRow = bitmap.pitch > 0 ? r : rows - 1 - r;
        const GLubyte* source = bitmap.buffer + size_t(sourceRow) * pitch;
        GLubyte* target = glyph.coverage.data() + size_t(rows - 1 - r) * size_t(w);
        for (int x = 0; x < w; ++x) target[x] = (source[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
    }
    return glyph;
}

struct AtlasSize {
    int width = 0, height = 0;
};

// Places the inked boxes on shelves, one texel apart so that no glyph picks
// up its neighbour's edge. Power-of-two sides keep the texture usable on
// OpenGL 1.x; the width grows until the shelves fit in a square. A zero size
// when the atlas would exceed `maxSide`.
AtlasSize PackAtlas(std::vector<AtlasGlyph>& glyphs, int maxSide) {
    constexpr int kGap = 1;
    for (int side = 64; side <= maxSide; side *= 2) {
        int x = kGap, y = kGap, shelf = 0;
        bool fits = true;
        for (AtlasGlyph& g : glyphs) {
            if (g.coverage.empty()) continue;
            if (g.width + 2 * kGap > side) {
                fits = false;
                break;
            }
            if (x + g.width + kGap > side) {
                x = kGap;
                y += shelf + kGap;
                shelf = 0;
            }
            g.atlasX = x;
            g.atlasY = y;
            x += g.width + kGap;
            shelf = std::max(shelf, g.rows);
        }
        const int used = y + shelf + kGap;
        if (fits && used <= side) {
            int height = 1;
            while (height < used) height *= 2;
            return {side, height};
        }
    }
    return {};
}

// The atlas as alpha texels, glyph rows bottom-up like the texture's rows.
std::vector<GLubyte> FillAtlas(const std::vector<AtlasGlyph>& glyphs, AtlasSize size) {
    std::vector<GLubyte> texels(size_t(size.width) * size_t(size.height), 0);
    for (const AtlasGlyph& g : glyphs)
        for (int r = 0; r < g.rows; ++r)
            std::copy_n(g.coverage.data() + size_t(r) * size_t(g.width), g.width,
                        texels.data() + size_t(g.atlasY + r) * size_t(size.width) + size_t(g.atlasX));
    return texels;
}

// Corners and texel edges both fall on whole pixels, so with nearest
// filtering every pixel shows exactly one texel.
BitmapGlyph PlaceInAtlas(const AtlasGlyph& g, AtlasSize size) {
    BitmapGlyph placed;
    placed.advance = g.advance;
    if (g.coverage.empty()) return placed;
    placed.inked = true;
    placed.x0 = float(g.left);
    placed.x1 = float(g.left + g.width);
    placed.y0 = float(g.bottom);
    placed.y1 = float(g.bottom + g.rows);
    placed.s0 = float(g.atlasX) / float(size.width);
    placed.s1 = float(g.atlasX + g.width) / float(size.width);
    placed.t0 = float(g.atlasY) / float(size.height);
    placed.t1 = float(g.atlasY + g.rows) / float(size.height);
    return placed;
}

// The glyph's quad with the pen `penX` pixels right of the origin, inside a
// glBegin(GL_QUADS).
void EmitGlyphQuad(const BitmapGlyph& g, float penX) {
    glTexCoord2f(g.s0, g.t0);
    glVertex2f(penX + g.x0, g.y0);
    glTexCoord2f(g.s1, g.t0);
    glVertex2f(penX + g.x1, g.y0);
    glTexCoord2f(g.s1, g.t1);
    glVertex2f(penX + g.x1, g.y1);
    glTexCoord2f(g.s0, g.t1);
    glVertex2f(penX + g.x0, g.y1);
}

// --- outline glyphs -------------------------------------------------------

using Contour = std::vector<std::array<double, 3>>;

struct OutlineWalk {
    std::vector<Contour> contours;
    double scale = 1.0;  // font units to ems
    double lastX = 0, lastY = 0;
    static constexpr int kCurveSteps = 8;

    void Add(double x, double y) {
        lastX = x;
        lastY = y;
        contours.back().push_back({x * scale, y * scale, 0.0});
    }
};

int MoveTo(const FT_Vector* to, void* user) {
    auto* walk = static_cast<OutlineWalk*>(user);
    walk->contours.emplace_back();
    walk->Add(double(to->x), double(to->y));
    return 0;
}

int LineTo(const FT_Vector* to, void* user) {
    static_cast<OutlineWalk*>(user)->Add(double(to->x), double(to->y));
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* walk = static_cast<OutlineWalk*>(user);
    const double x0 = walk->lastX, y0 = walk->lastY;
    for (int i = 1; i <= OutlineWalk::kCurveSteps; ++i) {
        const double t = double(i) / OutlineWalk::kCurveSteps, u = 1.0 - t;
        walk->Add(u * u * x0 + 2 * u * t * double(control->x) + t * t * double(to->x),
                  u * u * y0 + 2 * u * t * double(control->y) + t * t * double(to->y));
    }
    return 0;
}

int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
    auto* walk = static_cast<OutlineWalk*>(user);
    const double x0 = walk->lastX, y0 = walk->lastY;
    for (int i = 1; i <= OutlineWalk::kCurveSteps; ++i) {
        const double t = double(i) / OutlineWalk::kCurveSteps, u = 1.0 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        walk->Add(a * x0 + b * double(control1->x) + c * double(control2->x) + d * double(to->x),
                  a * y0 + b * double(control1->y) + c * double(control2->y) + d * double(to->y));
    }
    return 0;
}

struct Tessellation {
    std::vector<std::array<double, 3>> triangles;  // three corners a triangle
    std::deque<std::array<double, 3>> combined;    // new points at crossings; stable addresses
    bool failed = false;
};

void GLAPIENTRY TessBegin(GLenum, void*) {}
void GLAPIENTRY TessEdgeFlag(GLboolean, void*) {}  // its presence makes GLU emit plain triangles
void GLAPIENTRY TessVertex(void* vertex, void* data) {
    static_cast<Tessellation*>(data)->triangles.push_back(*static_cast<const std::array<double, 3>*>(vertex));
}
void GLAPIENTRY TessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    auto* tess = static_cast<Tessellation*>(data);
    tess->combined.push_back({coords[0], coords[1], coords[2]});
    *out = tess->combined.back().data();
}
void GLAPIENTRY TessError(GLenum, void* data) { static_cast<Tessellation*>(data)->failed = true; }

template <typename F>
_GLUfuncptr Callback(F* function) {
    return reinterpret_cast<_GLUfuncptr>(function);
}

// Front faces of the glyph as counter-clockwise triangles in the z = 0 plane.
std::vector<std::array<double, 3>> Tessellate(std::vector<Contour>& contours) {
    Tessellation result;
    GLUtesselator* tess = gluNewTess();
    if (!tess) return {};
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(TessBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, Callback(TessEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(TessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(TessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(TessError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &result);
    for (Contour& contour : contours) {
        if (contour.size() < 3) continue;
        gluTessBeginContour(tess);
        for (auto& point : contour) gluTessVertex(tess, point.data(), point.data());
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (result.failed || result.triangles.size() % 3 != 0) return {};
    auto& t = result.triangles;
    for (size_t i = 0; i < t.size(); i += 3) {
        const double area = (t[i + 1][0] - t[i][0]) * (t[i + 2][1] - t[i][1]) -
                            (t[i + 2][0] - t[i][0]) * (t[i + 1][1] - t[i][1]);
        if (area < 0) std::swap(t[i + 1], t[i + 2]);
    }
    return std::move(result.triangles);
}

void CompileOutlineGlyph(const std::vector<Contour>& contours, const std::vector<std::array<double, 3>>& triangles,
                         bool fillOnRight, float advance) {
    const double back = -double(OutlineFont::kExtrusion);
    if (!triangles.empty()) {
        glBegin(GL_TRIANGLES);
        glNormal3f(0, 0, 1);
        for (const auto& p : triangles) glVertex3d(p[0], p[1], 0.0);
        glNormal3f(0, 0, -1);
        for (size_t i = triangles.size(); i-- > 0;) glVertex3d(triangles[i][0], triangles[i][1], back);
        glEnd();
        // The walls: one quad per contour edge, its normal pointing away from
        // the filled side.
        glBegin(GL_QUADS);
        for (const Contour& contour : contours) {
            if (contour.size() < 3) continue;
            for (size_t i = 0; i < contour.size(); ++i) {
                const auto& a = contour[i];
                const auto& b = contour[(i + 1) % contour.size()];
                double nx = b[1] - a[1], ny = a[0] - b[0];  // right of the direction
                if (fillOnRight) nx = -nx, ny = -ny;
                const double length = std::hypot(nx, ny);
                if (length == 0) continue;
                glNormal3d(nx / length, ny / length, 0.0);
                glVertex3d(a[0], a[1], 0.0);
                glVertex3d(a[0], a[1], back);
                glVertex3d(b[0], b[1], back);
                glVertex3d(b[0], b[1], 0.0);
            }
        }
        glEnd();
        // The front outline as lines as well: a stroke thinner than a pixel
        // (the underscore is 0.05 em at the label sizes the scene uses)
        // covers no pixel centre when filled, yet a line always shows.
        glNormal3f(0, 0, 1);
        for (const Contour& contour : contours) {
            if (contour.size() < 2) continue;
            glBegin(GL_LINE_LOOP);
            for (const auto& p : contour) glVertex3d(p[0], p[1], 0.0);
            glEnd();
        }
    }
    glTranslatef(advance, 0, 0);
}

void DrawLatin1Lists(const std::string& text) {
    if (!text.empty()) glCallLists(GLsizei(text.size()), GL_UNSIGNED_BYTE, text.data());
}

}  // namespace

// --- bitmap font ----------------------------------------------------------

std::unique_ptr<BitmapFont> BitmapFont::Create(int pixelHeight) {
    std::unique_ptr<BitmapFont> font(new BitmapFont);
    font->pixelHeight = pixelHeight;
    if (pixelHeight <= 0) return font;
    FreeTypeFace face;
    if (!face.OpenFirst(kBitmapFaces) || FT_Set_Pixel_Sizes(face.Face(), 0, FT_UInt(pixelHeight)) != 0) return font;
    std::vector<AtlasGlyph> glyphs;
    glyphs.reserve(kListCount);
    for (int c = kFirstChar; c < kFirstChar + kListCount; ++c) glyphs.push_back(RenderAtlasGlyph(face.Face(), c));
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    const AtlasSize size = PackAtlas(glyphs, maxSide);
    if (size.width == 0) return font;

    // The caller's texture binding and enables survive the upload.
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) {
        glPopAttrib();
        return font;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    UploadTightTexture(GL_ALPHA8, size.width, size.height, GL_ALPHA, FillAtlas(glyphs, size).data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPopAttrib();

    const GLuint base = glGenLists(kListCount);
    if (base == 0) {
        glDeleteTextures(1, &texture);
        return font;
    }
    font->listBase = base;
    font->atlasTexture = texture;
    font->fontFile = face.File();
    for (int i = 0; i < kListCount; ++i) {
        const AtlasGlyph& rendered = glyphs[size_t(i)];
        const BitmapGlyph placed = PlaceInAtlas(rendered, size);
        font->glyphs_[size_t(i)] = placed;
        glNewList(base + GLuint(i), GL_COMPILE);
        if (placed.inked) {
            glBegin(GL_QUADS);
            EmitGlyphQuad(placed, 0);
            glEnd();
        }
        // A byte without a glyph keeps an empty list, as it never moves the pen.
        if (rendered.present) glTranslatef(placed.advance, 0, 0);
        glEndList();
    }
    return font;
}

BitmapFont::~BitmapFont() {
    if (listBase != 0) glDeleteLists(listBase, kListCount);
    if (atlasTexture != 0) glDeleteTextures(1, &atlasTexture);
}

void BitmapFont::Begin(bool centredText, float r, float g, float b, bool useOwnViewport) {
    centred = centredText;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    GLint box[4] = {0, 0, width, height};
    if (useOwnViewport) glViewport(0, 0, width, height);
    else glGetIntegerv(GL_VIEWPORT, box);
    glLoadIdentity();
    glOrtho(0, box[2], 0, box[3], -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(r, g, b);
}

void BitmapFont::Printf(int x, int y, const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatInCLocaleV(format, args);
    va_end(args);
    Print(x, y, text);
}

void BitmapFont::Print(int x, int y, const std::string& latin1) {
    if (listBase == 0) return;
    // Bytes below the first glyph have neither glyph nor list.
    std::string text;
    text.reserve(latin1.size());
    for (char c : latin1)
        if (static_cast<unsigned char>(c) >= kFirstChar) text.push_back(c);
    if (text.empty()) return;
    const int startX = BitmapTextStartX(x, centred, pixelHeight, text.size());
    // The glyphs are quads, clipped like any geometry: a label that runs off
    // an edge loses only what lies outside. Overlay text lies over the scene
    // whatever the depth buffer holds. The glyph texels are fully inked or
    // empty: the alpha test cuts the background out and the inked pixels take
    // the current colour unblended.
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT |
                 GL_POLYGON_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    // Texturing switches, binding, environment and matrix are per unit.
    if (glActiveTexture) glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(GLfloat(startX), GLfloat(y), 0);
    // The quads the lists hold, but in one batch: Mesa replays a display list
    // as a draw of its own, and one draw per glyph cost the software renderer
    // several milliseconds a frame for a few lines of text. Advances are
    // whole pixels, so the summed pen lands where the lists' moves would.
    glBegin(GL_QUADS);
    float penX = 0;
    for (char c : text) {
        const BitmapGlyph& glyph = glyphs_[size_t(static_cast<unsigned char>(c) - kFirstChar)];
        if (glyph.inked) EmitGlyphQuad(glyph, penX);
        penX += glyph.advance;
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glPopAttrib();
}

void BitmapFont::End() {
    centred = false;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// --- outline font ---------------------------------------------------------

OutlineFont::~OutlineFont() {
    if (listBase != 0) glDeleteLists(listBase, kListCount);
}

std::unique_ptr<OutlineFont> CreateOutlineFont() {
    std::unique_ptr<OutlineFont> font(new OutlineFont);
    FreeTypeFace face;
    if (!face.OpenFirst(kOutlineFaces)) return font;
    const GLuint base = glGenLists(OutlineFont::kListCount);
    if (base == 0) return font;
    font->listBase = base;
    font->fontFile = face.File();

    FT_Face f = face.Face();
    const double scale = f->units_per_EM > 0 ? 1.0 / f->units_per_EM : 1.0 / 2048;
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    for (int c = 0; c < OutlineFont::kListCount; ++c) {
        OutlineWalk walk;
        walk.scale = scale;
        std::vector<std::array<double, 3>> triangles;
        bool fillOnRight = true;
        float advance = 0;
        const FT_UInt glyph = GlyphIndexOfByte(f, c);
        if (glyph != 0 && FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0) {
            const FT_GlyphSlot slot = f->glyph;
            const FT_Glyph_Metrics& m = slot->metrics;
            advance = float(m.horiAdvance * scale);
            font->metrics[size_t(c)] = {float(m.width * scale),
                                        float(m.height * scale),
                                        float(m.horiBearingX * scale),
                                        float(m.horiBearingY * scale),
                                        advance,
                                        0.0f};
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE && FT_Outline_Decompose(&slot->outline, &funcs, &walk) == 0) {
                fillOnRight = FT_Outline_Get_Orientation(&slot->outline) == FT_ORIENTATION_FILL_RIGHT;
                triangles = Tessellate(walk.contours);
            }
        }
        glNewList(base + GLuint(c), GL_COMPILE);
        CompileOutlineGlyph(walk.contours, triangles, fillOnRight, advance);
        glEndList();
    }
    return font;
}

void DrawText3D(const OutlineFont& font, float x, float y, float z, float size, const char* format, ...) {
    if (!format || font.listBase == 0) return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatInCLocaleV(format, args);
    va_end(args);

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (font.centred) glTranslatef(x - Text3DWidth(size, text.size()) / 1.8f, y, z);
    else glTranslatef(x, y, z);
    // Keep only the translation: the text faces the viewer, unturned and
    // unscaled by the camera.
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) m[column * 4 + row] = column == row ? 1.0 : 0.0;
    glLoadMatrixd(m);
    glScalef(size, size, size);
    glPushAttrib(GL_LIST_BIT);
    glListBase(font.listBase);
    DrawLatin1Lists(text);
    glPopAttrib();
    glPopMatrix();
    glFlush();
}
