#pragma once
// What the format rows share among themselves: the rows, and the pieces
// of header code more than one row uses. Nothing outside the row files
// and the table includes this; everyone else goes through FindRayFormat
// and RayFormats().
#include <memory>
#include <optional>
#include <string>

#include "rayfile/RayFileDocument.h"
#include "rayfile/RayFormat.h"
#include "rayfile/SaveFile.h"

extern const RayFormatTraits AsapFormat;
extern const RayFormatTraits ZemaxFormat;
extern const RayFormatTraits TraceProFormat;
extern const RayFormatTraits LucidShapeFormat;
extern const RayFormatTraits SpeosFormat;
extern const RayFormatTraits LightToolsFormat;

template <class Writer>
std::unique_ptr<CSaveFile> MakeWriter(const std::string& path, bool write) {
    return std::make_unique<Writer>(path, write);
}

template <class Document>
std::unique_ptr<IFile> MakeDocument() {
    return std::make_unique<Document>();
}

// The Zemax and TracePro header (DatHeader), read and patched alike.
void ReadDatHeader(const uint8_t* head, RayFileLayout& layout);
RayHeaderFacts DatFacts(const RayFileLayout& layout);
void PatchDatHeader(RayFileLayout& layout, int64_t count, std::optional<double> flux);
void SetDatSourceFlux(RayFileLayout& layout, double flux);
// The fields both formats write from the facts; the angle range and the
// scale are Zemax's own.
DatHeader DatHeaderFromFacts(int32_t magic, const RayHeaderFacts& facts);
