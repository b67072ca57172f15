#pragma once
// IES and TTL files imported into a far-field document. The document ends in
// the state an EULUMDAT file gives: a full C 0..360 x gamma 0..180 grid in
// cd/klm, one lamp set, LORL, and the file title as the record's name; its
// path keeps the imported name, which is how saving tells an import.
#include <string>

class LDTFile;

// Reads the IES file at `path` (photometric type C) into `document`, a new
// LDTFile that holds no far field yet. False, with the file and the reason
// shown as one error, when the file cannot be read or is refused; the
// document is then not to be used.
bool ImportIes(LDTFile& document, const std::string& path);

// The same for a TTL file.
bool ImportTtl(LDTFile& document, const std::string& path);

// The record's name of an imported file: the file name without its last
// extension.
std::string ImportTitle(const std::string& path);
