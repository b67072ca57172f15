/*
 * Loads a far-field file into a new LDTFile, choosing the reader by extension: IES and TTL go
 * through the importers, LDT through the document's own Load, all under the loading overlay.
 */
#include "farfield/FarFieldLoader.h"

#include <cctype>

#include "core/UserInterface.h"
#include "farfield/FarFieldImport.h"
#include "farfield/LdtFile.h"

// Expects an upper-case extension; an unknown one gives an empty name, which IsFarFieldExtension
// reads as no far-field format.
std::string FarFieldFormatName(const std::string& upperExtension) {
    if (upperExtension == "LDT") return "EULUMDAT";
    if (upperExtension == "IES" || upperExtension == "TTL") return upperExtension;
    return {};
}

bool IsFarFieldExtension(const std::string& upperExtension) { return !FarFieldFormatName(upperExtension).empty(); }

std::unique_ptr<IFernInterface> LoadFarFieldFile(const std::string& path, const std::string& extension,
                                                 IProgress* progress, ILoadingOverlay* overlay) {
    std::string upper = extension;
    // Through unsigned char, as toupper is undefined for negative char values.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!IsFarFieldExtension(upper)) return nullptr;
    auto document = std::make_unique<LDTFile>();
    LoadingOverlayScope shown(overlay);
    shown.Show(path, progress != nullptr);
    if (progress) progress->SetProgress(0.0);
    // The progress is lent to the document only for the load and taken back before returning.
    document->progress = progress;
    const bool loaded = upper == "IES"   ? ImportIes(*document, path)
                        : upper == "TTL" ? ImportTtl(*document, path)
                                         : document->Load(path);
    document->progress = nullptr;
    if (progress) progress->SetProgress(1.0);
    // A failed load drops the document.
    if (!loaded) return nullptr;
    return document;
}
