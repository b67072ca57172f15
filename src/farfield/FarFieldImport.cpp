#include "farfield/FarFieldImport.h"

#include <cmath>
#include <optional>
#include <vector>

#include "core/InputFile.h"
#include "core/PathParts.h"
#include "core/UserInterface.h"
#include "farfield/Eulumdat.h"
#include "farfield/IesReader.h"
#include "farfield/LdtFile.h"
#include "farfield/TtlReader.h"

namespace {

// No IES or TTL file comes near this; a larger one is refused unread.
constexpr int64_t kMaxImportBytes = int64_t(64) << 20;

bool ReadImportFile(const std::string& path, std::string& bytes) {
    CInputFile file;
    if (!file.Open(path)) {
        ShowError("Can't open " + path + ".");
        return false;
    }
    const int64_t length = file.Length();
    if (length < 0 || length > kMaxImportBytes) {
        ShowError("The file is too large for a far field:\n" + path);
        return false;
    }
    bytes.assign(size_t(length), '\0');
    const int64_t read = file.Read(bytes.data(), length);
    if (read != length) {
        ShowError("Can't read " + path + ".");
        return false;
    }
    return true;
}

void Refuse(const std::string& reason, const std::string& path) { ShowError(reason + "\n" + path); }

}  // namespace

std::string ImportTitle(const std::string& path) { return FileStemOf(path); }

bool ImportIes(LDTFile& document, const std::string& path) {
    std::string bytes;
    if (!ReadImportFile(path, bytes)) return false;
    IesFile file;
    std::string reason;
    if (!ParseIes(bytes, file, reason)) {
        Refuse(reason, path);
        return false;
    }
    bytes = std::string();
    // The luminaire's light over the file's own angles: the grid below
    // interpolates between them and closes a half-sphere table with zero
    // rows, neither of which the file holds.
    const double flux = IesLuminaireFlux(file);
    if (!(flux > 0) || !std::isfinite(flux)) {
        Refuse("The IES file holds no light: its intensities add up to no luminous flux.", path);
        return false;
    }
    FarField field = BuildIesGrid(file);
    // Absolute photometry (no lamp lumens) takes the luminaire's own flux.
    const double lampFlux = IesLampSetFlux(file, flux);
    if (field.cells)
        for (size_t i = 0; i < field.grid.Cells(); ++i) field.cells[i] *= 1000 / lampFlux;

    TLdtInfo& record = *document.GetInfo();
    LampSet set;
    set.lampCount = file.lampCount;
    set.flux = float(lampFlux);
    record.lampSets.assign(1, set);
    if (!document.SetGrid(field)) {
        Refuse("The IES file gives no far field the program can hold.", path);
        return false;
    }
    record.LORL = float(flux / lampFlux * 100);
    record.dataGammaFirst = float(file.verticalAngles.front());
    record.dataGammaLast = float(file.verticalAngles.back());
    // The set's flux is the whole set's (EULUMDAT line 26c): the total is it,
    // not it times the lamps.
    document.lampFluxTotal = float(lampFlux);
    record.name = ImportTitle(path);
    document.path = path;
    document.saved = true;
    return true;
}

bool ImportTtl(LDTFile& document, const std::string& path) {
    std::string bytes;
    if (!ReadImportFile(path, bytes)) return false;
    TtlFile file;
    std::string reason;
    if (!ParseTtl(bytes, file, reason)) {
        Refuse(reason, path);
        return false;
    }
    bytes = std::string();
    TLdtInfo& record = *document.GetInfo();
    LampSet set;
    set.lampCount = file.lampCount;
    set.flux = float(file.lampSetFlux);
    set.lampType = file.lampType;
    record.lampSets.assign(1, set);
    record.LORL = float(file.lightOutputRatio);
    record.reportNumber = file.reportNumber;
    record.luminaireName = file.luminaireName;
    record.luminaireNumber = file.luminaireNumber;
    record.dateAndUser = TtlDateLine(file.dateDays);
    document.measuredFlux = float(file.measuredFlux);
    if (!document.SetGrid(file.field)) {
        Refuse("The TTL file gives no far field the program can hold.", path);
        return false;
    }
    // SetGrid took LORL from the light the table holds. A file that gives
    // both fluxes states the ratio, which stands unless its own table
    // contradicts it, as in a EULUMDAT file; otherwise the table says it.
    const float held = record.LORL;
    if (file.totalLampFlux > 0 && file.measuredFlux > 0) {
        record.LORL = float(file.lightOutputRatio);
        if (std::optional<std::string> warning = CheckLightOutputRatio(record.LORL, held))
            UserMessages().ShowMessage(*warning, "Warning", MessageIcon::Warning);
    }
    document.lampFluxTotal = float(file.lampSetFlux);
    record.name = ImportTitle(path);
    document.path = path;
    document.saved = true;
    return true;
}
