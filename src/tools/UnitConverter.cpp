/*
 * Works out the unit converter's destination name, the message that stops a conversion, and the
 * information grid rows for a source header or a finished rewrite. CheckUnitConversion derives the
 * destination with UnitConverterDestination before comparing it with the source. SourceUnitInfo
 * reads the header straight from the file, while RewriteUnitInfo only formats figures a rewrite
 * has already produced.
 */
#include "tools/UnitConverter.h"

#include "core/FileCommit.h"
#include "core/InputFile.h"
#include "core/NumberText.h"
#include "rayfile/Ray.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayFormat.h"
#include "tools/RayConverter.h"

const char* const UnitConverterTitle = "Units converter";
const char* const UnitQuestionTitle = "Select unit of measurement in source file";
const char* const SelectValidRayFileText = "Select a valid ray file.";
const char* const SelectValidFilesText = "Select valid source and destination files.";
const char* const DestinationDiffersText = "Destination file must be different than source file.";
const char* const UnitSourceWildcard = "Speos files (*.ray)|*.ray|Zemax files (*.dat)|*.dat";
const char* const NoInformationText = "No information";

namespace {
// "%.2e" in the C locale keeps '.' as the decimal point whatever the user's locale: 1000 gives
// "1.00e+03 lm".
std::string Lumen(float value) { return FormatInCLocale("%.2e lm", double(value)); }
std::string Watt(float value) { return FormatInCLocale("%.2e w", double(value)); }
}  // namespace

std::string UnitConverterDestination(const std::string& source, const std::string& output) {
    // With source "lamp.ray" and output "out.txt" the result is "out.ray"; an output without an
    // extension keeps its whole text as the base.
    const size_t outDot = ExtensionDot(output);
    const std::string base = outDot == std::string::npos ? output : output.substr(0, outDot);
    const size_t sourceDot = ExtensionDot(source);
    return sourceDot == std::string::npos ? base : base + source.substr(sourceDot);
}

std::optional<UnitMessage> CheckUnitConversion(const std::string& source, const std::string& output) {
    const std::string destination = UnitConverterDestination(source, output);
    // The checks run in order and the first failure's message is returned; a source that names a
    // directory fails here, as does an empty output.
    if (!FileExists(source) || DirectoryExists(source) || output.empty())
        return UnitMessage{SelectValidFilesText, "Message"};
    if (source == destination) return UnitMessage{DestinationDiffersText, "Message"};
    // Lack of room is the one refusal captioned "Error" rather than "Message".
    if (!HasRoomForFile(source, DirectoryOf(destination))) return UnitMessage{NotEnoughDiskSpaceText, "Error"};
    return std::nullopt;
}

std::optional<UnitInfo> SourceUnitInfo(const std::string& path) {
    const RayFileType type = DetectRayFileType(path);
    // Any other format returns before the file is opened.
    if (!IsFluxRewriteFormat(type)) return std::nullopt;
    CInputFile file(path);
    uint8_t bytes[DatHeader::Bytes] = {};
    const int64_t headerBytes = type == RayFileZemax ? DatHeader::Bytes : SpeosHeader::Bytes;
    // A file shorter than its header gives nothing rather than a row of partly read figures.
    if (file.Read(reinterpret_cast<char*>(bytes), headerBytes) != headerBytes) return std::nullopt;
    UnitInfo info;
    info.label = "Info";
    if (type == RayFileZemax) {
        DatHeader header;
        DecodeHeader(bytes, header);
        info.rayCount = std::to_string(header.rayCount);
        info.lumen = Lumen(header.flux);
        // The Zemax header carries no radiant flux, so the watt row reads "No information".
        info.watt = NoInformationText;
    } else {
        SpeosHeader header;
        DecodeHeader(bytes, header);
        // The Speos count comes from the file's length: the integer division drops any bytes left
        // over after the last whole ray.
        info.rayCount = std::to_string((file.Length() - SpeosHeader::Bytes) / int64_t(sizeof(SpeosRay)));
        info.lumen = Lumen(header.flux);
        info.watt = Watt(header.radiantFlux);
    }
    return info;
}

UnitInfo RewriteUnitInfo(const FluxRewriteResult& result) {
    UnitInfo info;
    info.label = "New info";
    info.rayCount = std::to_string(result.rayCount);
    info.lumen = Lumen(result.lumen);
    // A rewrite without a radiant flux shows "No information" in the watt row, as a Zemax source
    // does.
    info.watt = result.watt ? Watt(*result.watt) : NoInformationText;
    return info;
}
