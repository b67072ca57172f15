#pragma once
// Writing a far-field document's photometric solid as a VRML 2.0 file.
#include <string>

class LDTFile;

// Writes the solid of `document` to `path` through a temporary file beside
// it, renamed over `path` when whole; the size unit comes from the document's
// scene extent as GetSceneExtent gives it now, not from the zoomed extent.
// False, with "Can not write file <path>: <reason>" shown, when the file
// cannot be written: an existing file then stays as it was and no partial
// file is left. The document is not changed.
bool ExportVrml(const LDTFile& document, const std::string& path);
