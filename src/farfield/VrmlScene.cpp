/*
 * Produces a whole VRML 2.0 scene as a single string: a header and comment line, a viewpoint,
 * three text labels, three prism-shaped axes and then the solid as one per-vertex-coloured
 * IndexedFaceSet. Every placement and size derives from one unit s computed from the scene extent.
 * All numbers pass through to_chars or GeneralText, so the output does not change with the locale.
 */
#include "farfield/VrmlScene.h"

#include <charconv>

#include "core/NumberText.h"

namespace {

// "%f": six decimals, C locale.
std::string Fixed(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// A float as a default stream writes it (six significant digits), C locale.
void AppendFloat(std::string& out, float value) { out += GeneralText(value); }

// The label text is scaled uniformly by s / 5 and placed at (tx, ty, tz). For s = 2 the scale is
// "0.400000". s / 5.0f is computed in float before it is widened for Fixed.
void AppendLabel(std::string& out, const char* name, const char* text, float s, double tx, double ty, double tz,
                 const char* colour) {
    const std::string scale = Fixed(s / 5.0f);
    out += "DEF ";
    out += name;
    out += " Transform {\n\tscale " + scale + " " + scale + " " + scale + "\n";
    out += "\ttranslation " + Fixed(tx) + " " + Fixed(ty) + " " + Fixed(tz) + "\n";
    out += "\tchildren Shape {\n\t\tappearance Appearance {\n\t\t\tmaterial Material {\n\t\t\t\tdiffuseColor ";
    out += colour;
    out += "\n\t\t\t}\n\t\t}\n\t\tgeometry Text {\n\t\t\tstring \"";
    out += text;
    out +=
        "\"\n\t\t\tfontStyle FontStyle {\n\t\t\t\tfamily \"SERIF\"\n\t\t\t\thorizontal TRUE\n"
        "\t\t\t\tjustify \"MIDDLE\"\n\t\t\t\tleftToRight TRUE\n\t\t\t\tstyle \"BOLD\"\n"
        "\t\t\t\ttopToBottom TRUE\n\t\t\t}\n\t\t}\n\t}\n}\n";
}

// Every prism uses the same eight points and twelve triangles; only the orientation lines, the
// scale and the colour differ between calls. `number` makes the DEF names Cylinder0<number>,
// -FACES and -COORD, so each call needs its own number or the names repeat.
void AppendPrism(std::string& out, int number, const char* orientation, const char* scaleComment, float s,
                 const char* colour) {
    const std::string id = "Cylinder0" + std::to_string(number);
    out += "DEF " + id + " Transform {\n\ttranslation 0.0083217 0 -0.00461829\n";
    out += orientation;
    // x and z get the same thin factor and y the long one, so the box's height axis becomes the
    // axis direction, sized in proportion to s.
    out += "\tscale " + Fixed(s * 0.0196236f) + " " + Fixed(s * 0.984487f) + " " + Fixed(s * 0.0196236f) + "\n";
    // Written verbatim; it is a VRML comment line and does not affect the geometry.
    out += scaleComment;
    out += "\tchildren Shape {\n\t\tappearance Appearance {\n\t\t\tmaterial Material {\n\t\t\t\tdiffuseColor ";
    out += colour;
    out += "\n\t\t\t}\n\t\t}\n\t\tgeometry DEF " + id + "-FACES IndexedFaceSet {\n";
    out += "\t\t\tccw TRUE\n\t\t\tsolid TRUE\n";
    out += "\t\t\tcoord DEF " + id + "-COORD Coordinate { point [\n";
    out +=
        "\t\t\t\t0.249233 0 0, 0 0 -0.249233, -0.249233 0 0, 0 0 0.249233,\n"
        "\t\t\t\t0.249233 1.33453 0, 0 1.33453 -0.249233, -0.249233 1.33453 0,\n"
        "\t\t\t\t0 1.33453 0.249233]\n\t\t\t}\n";
    out += "\t\t\tnormal Normal { vector [\n\t\t\t\t1 0 0, -1 0 0, 0 1 0, 0 0 1, 0 -1 0, 0 0 -1, ]\n\t\t\t}\n";
    out += "\t\t\tnormalPerVertex TRUE\n";
    out +=
        "\t\t\tcoordIndex [\n"
        "\t\t\t\t0, 1, 5, -1, 5, 4, 0, -1, 1, 2, 6, -1, 6, 5, 1, -1, 2, 3, 7, -1,\n"
        "\t\t\t\t7, 6, 2, -1, 3, 0, 4, -1, 4, 7, 3, -1, 2, 1, 0, -1,\n"
        "\t\t\t\t0, 3, 2, -1, 5, 6, 7, -1, 7, 4, 5, -1]\n";
    out +=
        "\t\t\tnormalIndex [\n"
        "\t\t\t\t0, 5, 5, -1, 5, 0, 0, -1, 5, 1, 1, -1, 1, 5, 5, -1, 1,\n"
        "\t\t\t\t3, 3, -1, 3, 1, 1, -1, 3, 0, 0, -1, 0, 3, 3, -1, 4,\n"
        "\t\t\t\t4, 4, -1, 4, 4, 4, -1, 2, 2, 2, -1, 2, 2, 2, -1, ]\n";
    out += "\t\t}\n\t}\n}\n";
}

}  // namespace

std::string BuildVrmlScene(const std::vector<FernVertex>& vertices, const std::vector<uint32_t>& cornerIndices,
                           float sceneExtent, int year) {
    // In float. An extent of 2.25 gives s = 1 and a viewpoint at 0 0.25 3.
    const float s = sceneExtent / 2.25f;
    std::string out;
    // Only a size estimate: the string still grows if the text runs longer.
    out.reserve(256 + vertices.size() * 64 + cornerIndices.size() * 8 + 8192);
    out += "#VRML V2.0 utf8\n\n";
    out += "# Photometric solid exported by LumaScope, " + std::to_string(year) + "\n\n";
    out += "Viewpoint {\n\tposition 0 " + Fixed(0.25f * s) + " " + Fixed(3.0f * s) + "\n}\n";
    // For s = 1: far = 1.4 and lift = 0.05. The +Z and +X labels sit at distance far along their
    // own axis; the +Y label sits at height far, moved s / 5 along x.
    const double far = 1.3f * s + s / 10.0f, lift = s / 20.0f;
    AppendLabel(out, "Z", "+Z", s, 0, lift, far, "0.560784 0.878431 0.341176");
    AppendLabel(out, "X", "+X", s, far, lift, 0, "0.345098 0.560784 0.882353");
    AppendLabel(out, "Y", "+Y", s, s / 5.0f, far, 0, "0.690196 0.101961 0.101961");
    AppendPrism(out, 1, "", "\t# scale 0.0196236 0.984487 0.0196236\n", s, "0.878431 0.337255 0.337255");
    AppendPrism(out, 2, "\trotation 1 0 0 1.57407\n", "\t# scale 0.0196236 0.984487 0.0196236\n", s,
                "0.560784 0.878431 0.341176");
    AppendPrism(out, 3,
                "\trotation -0.578865 -0.575647 -0.577534 -4.18823\n"
                "\tscaleOrientation -3.279e-005 1.00005 0 0\n",
                "\t#scale 0.0196236 0.984487 0.0196236\n", s, "0.345098 0.560784 0.882353");

    // The colours are listed before the points, and colour i belongs to point i, matching
    // colorPerVertex TRUE.
    out += "Shape {\n geometry IndexedFaceSet {\n ccw               TRUE\n colorPerVertex    TRUE\n";
    out += " color Color {\n color [ \n";
    for (const FernVertex& v : vertices) {
        AppendFloat(out, v.r);
        out += ' ';
        AppendFloat(out, v.g);
        out += ' ';
        AppendFloat(out, v.b);
        out += '\n';
    }
    out += " ]\n}\n coord Coordinate {\n\t\t  point [ \n";
    for (const FernVertex& v : vertices) {
        AppendFloat(out, v.x);
        out += ' ';
        AppendFloat(out, v.y);
        out += ' ';
        // 0 - z turns a zero z into +0, where unary minus would print "-0"; the negation is the
        // axis flip that the header describes.
        AppendFloat(out, 0.0f - v.z);  // never "-0"
        out += '\n';
    }
    out += "\t\t  ]\n\t}\n\tcoordIndex [\n";
    // i + 2 < size skips one or two trailing indices: 7 indices write two faces.
    for (std::size_t i = 0; i + 2 < cornerIndices.size(); i += 3) {
        out += std::to_string(cornerIndices[i]) + ' ' + std::to_string(cornerIndices[i + 1]) + ' ' +
               std::to_string(cornerIndices[i + 2]) + " -1\n";
    }
    // The text ends without a final newline.
    out += "\t]\n }\n}";
    return out;
}
