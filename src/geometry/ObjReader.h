#pragma once
// Reading the subset of Wavefront OBJ that the raytracer uses: "v" vertices,
// "vt" texture coordinates, "vn" normals and "f" faces. A face keeps its
// first three vertices (a polygon gives its first triangle). Face vertices
// may be written "v", "v/t", "v//n" or "v/t/n"; in a file with normals but no
// texture coordinates "v/n" pairs name normals. Every other line (comments,
// groups, materials, lines starting with a blank) is skipped. Numbers are
// read without the locale. Text may be UTF-8 (with or without a byte-order
// mark) or UTF-16 with a byte-order mark.
#include <string>

#include "geometry/ObjMesh.h"
#include "core/InputFile.h"

// Reads the file into `mesh`. On any fault (the file cannot be opened or
// read, a number is missing, malformed, NaN or infinite, a face has fewer
// than three vertices or an index that is 0, negative or beyond the entries
// of the file, memory runs out) it shows what is wrong and where through the
// message sink (caption "Error") and returns false with the mesh unchanged.
// A file without faces gives a mesh that never hits; that is no fault.
bool LoadObjMesh(const std::string& path, CObjMesh& mesh);

// The same from any byte source; `name` stands for the file in messages.
bool ReadObjMesh(IByteSource& source, const std::string& name, CObjMesh& mesh);
