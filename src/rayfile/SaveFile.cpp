/*
 * Implements the writers of the ray-file formats. Record writers share one binary header template:
 * ReadHeader and WriteHeader move `header` at offset 0, and WriteFinalHeader copies the layout's
 * header of the matching type over it. The Speos and LightTools writers turn Ray records into
 * their own bytes in fixed-size blocks through a CBlockWriter that each writer creates on first
 * use. WriteRayChunk routes each chunk by `mode`: text writers format it through WriteChunk,
 * record writers write its raw bytes. Every write takes the writer's mutex, so one thread's rays
 * are never split by another's.
 */
#include "rayfile/SaveFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rayfile/LightTools.h"

namespace {
// Rays are formatted or widened in blocks of this many, so a chunk never
// needs a second copy of itself in memory. Each block's bytes reach a
// megabyte and go past the file's buffer straight to the disk.
constexpr size_t SpeosBlockRays = COutputFile::BufferBytes / sizeof(SpeosRay);
// Rays per LightTools block; the check below makes a full text block fill at least one file
// buffer.
constexpr size_t TextBlockRays = 16384;
static_assert(TextBlockRays * 64 >= COutputFile::BufferBytes, "a text line takes at least 64 bytes");

// A chunk with no data or a non-positive size gives no rays; otherwise the size is cut down to
// whole Ray records, so 60 bytes give 2 rays and the last 4 bytes are ignored.
const Ray* RaysOf(const RayChunk& chunk, size_t& count) {
    count = chunk.data && chunk.bytes > 0 ? size_t(chunk.bytes) / sizeof(Ray) : 0;
    return reinterpret_cast<const Ray*>(chunk.data.get());
}
}  // namespace

// Room for a full block of lines at their largest size, so formatting never runs past a block's
// buffer.
const size_t LightToolsBlockBytes = TextBlockRays * LightToolsMaxLineBytes;

CSaveFile::CSaveFile(const std::string& path, bool write) { file.Open(path, write); }

CSaveFile::~CSaveFile() = default;

// The block writer is made on the first call and then reused; the size passed on later calls is
// not used.
CBlockWriter& CSaveFile::Blocks(size_t blockBytes) {
    if (!blocks_) blocks_ = std::make_unique<CBlockWriter>(blockBytes);
    return *blocks_;
}

// Record writers write nothing here: their chunks reach the file as raw bytes through
// WriteRayChunk.
bool CSaveFile::WriteChunk(const RayChunk&) { return true; }

// The rays' bytes go out unchanged, as one write under the lock.
bool CSaveFile::WriteRays(const Ray* rays, size_t count) { return WriteLocked(rays, int64_t(count * sizeof(Ray))); }

// Takes the lock so that the close cannot land in the middle of a write from another thread.
bool CSaveFile::Close() {
    std::lock_guard<std::mutex> guard(lock);
    return file.Close();
}

bool CSaveFile::WriteLocked(const void* data, int64_t bytes) {
    std::lock_guard<std::mutex> guard(lock);
    return file.Write(data, bytes);
}

// A text writer formats the chunk itself; a record writer needs data and a size that is not
// negative, and writes the whole chunk in one locked write.
bool WriteRayChunk(const RayChunk& chunk, CSaveFile& writer) {
    if (writer.mode & CSaveFile::TextMode) return writer.WriteChunk(chunk);
    if (!chunk.data || chunk.bytes < 0) return false;
    return writer.WriteLocked(chunk.data.get(), chunk.bytes);
}

template <class Header>
int CRecordSaveFile<Header>::ReadHeader() {
    // Bytes the file does not have keep the header's present values.
    uint8_t bytes[Header::Bytes];
    // Encoding first fills every byte, so a short read leaves the missing bytes at the header's
    // present values.
    EncodeHeader(header, bytes);
    if (!file.Seek(0)) return 0;
    const int64_t got = file.Read(reinterpret_cast<char*>(bytes), Header::Bytes);
    // A failed seek or an empty file returns 0; a partial read decodes and returns fewer bytes
    // than Header::Bytes.
    if (got <= 0) return 0;
    DecodeHeader(bytes, header);
    return int(got);
}

template <class Header>
int CRecordSaveFile<Header>::WriteHeader() {
    uint8_t bytes[Header::Bytes];
    EncodeHeader(header, bytes);
    // The header is flushed at once; a failed seek, write or flush returns 0, never a partial
    // count.
    if (!file.Seek(0) || !file.Write(bytes, Header::Bytes) || !file.Flush()) return 0;
    return Header::Bytes;
}

namespace {
// The header of a layout that a writer of `Header` records writes.
const DatHeader& HeaderIn(const RayFileLayout& layout, const DatHeader*) { return layout.dat; }
// The null pointer's static type picks the overload, and with it the layout member that matches
// this writer's header.
const DisHeader& HeaderIn(const RayFileLayout& layout, const DisHeader*) { return layout.dis; }
const LucidShapeHeader& HeaderIn(const RayFileLayout& layout, const LucidShapeHeader*) { return layout.lucidShape; }
const SpeosHeader& HeaderIn(const RayFileLayout& layout, const SpeosHeader*) { return layout.speos; }
}  // namespace

template <class Header>
bool CRecordSaveFile<Header>::WriteFinalHeader(const RayFileLayout& layout) {
    header = HeaderIn(layout, static_cast<const Header*>(nullptr));
    return WriteHeader() > 0;
}

// These instantiations give the four record headers the members defined in this file.
template class CRecordSaveFile<DatHeader>;
template class CRecordSaveFile<DisHeader>;
template class CRecordSaveFile<LucidShapeHeader>;
template class CRecordSaveFile<SpeosHeader>;

CDatSaveFile::CDatSaveFile(const std::string& path, bool write) : CRecordSaveFile(path, write) {
    header.magic = ZemaxMagic;
}

// The count is saturated to fit the header field, and one float of the flux goes into both flux
// fields.
bool CDatSaveFile::SetCountAndFlux(int64_t count, double flux) {
    header.rayCount = SaturatingCount(count);
    header.sourceFlux = header.flux = float(flux);
    return true;
}

// The Zemax constructor runs first; this one then replaces its magic with TraceProMagic.
CSrcSaveFile::CSrcSaveFile(const std::string& path, bool write) : CDatSaveFile(path, write) {
    header.magic = TraceProMagic;
}

CDisSaveFile::CDisSaveFile(const std::string& path, bool write) : CRecordSaveFile(path, write) {
    header.formatMarker = AsapFormatMarker;
}

bool CDisSaveFile::SetCountAndFlux(int64_t count, double flux) {
    header.flux = float(flux);
    SetDisCount(header, count);
    return true;
}

CLRaySaveFile::CLRaySaveFile(const std::string& path, bool write) : CRecordSaveFile(path, write) {
    header.marker = LucidShapeMarker;
}

bool CLRaySaveFile::SetCountAndFlux(int64_t count, double flux) {
    header.flux = float(flux);
    header.rayCount = SaturatingCount(count);
    return true;
}

CRaySaveFile::CRaySaveFile(const std::string& path, bool write) : CRecordSaveFile(path, write) {
    for (float& marker : header.markers) marker = SpeosMarker;
}

bool CRaySaveFile::SetCountAndFlux(int64_t, double flux) {
    header.flux = float(flux);
    // The radiant flux is derived from the flux after it has been rounded to float, so the two
    // fields agree with each other.
    header.radiantFlux = float(double(header.flux) / LumenPerWatt);
    return true;
}

bool CRaySaveFile::WriteRays(const Ray* rays, size_t count) {
    std::lock_guard<std::mutex> guard(lock);
    // Rounds up: count = 2 * SpeosBlockRays + 1 gives 3 blocks, the last holding 1 ray; 0 rays
    // give no blocks.
    const size_t blocks = (count + SpeosBlockRays - 1) / SpeosBlockRays;
    return Blocks(SpeosBlockRays * sizeof(SpeosRay)).Write(file, blocks, [&](size_t block, char* out) {
        const size_t first = block * SpeosBlockRays;
        const size_t n = std::min(SpeosBlockRays, count - first);
        WidenToSpeosRecords(reinterpret_cast<const char*>(rays + first), out, int64_t(n));
        return n * sizeof(SpeosRay);
    }) && !file.Failed();
}

// ---- LightTools text ------------------------------------------------------

int64_t WriteLightToolsHeader(COutputFile& file, const std::string& dataName, int64_t& fluxOffset) {
    // The flux field's absolute offset is this start plus its offset inside the header text; a
    // failed Tell returns -1 and leaves fluxOffset untouched.
    const int64_t start = file.Tell();
    int64_t offsetInHeader = 0;
    // The flux field is filled with blanks for now; PatchLightToolsFlux writes the value over them
    // once it is known.
    const std::string text = FormatLightToolsHeader(dataName, std::string(size_t(LightToolsFluxFieldBytes), ' '),
                                                    &offsetInHeader);
    if (start < 0 || !file.Write(text.data(), int64_t(text.size()))) return -1;
    fluxOffset = start + offsetInHeader;
    return int64_t(text.size());
}

namespace {
// Formats `count` rays into `out` (room for LightToolsMaxLineBytes each);
// returns the bytes written.
size_t FormatLightToolsBlock(const Ray* rays, size_t count, char* out) {
    char* const start = out;
    for (size_t i = 0; i < count; ++i) {
        Ray ray;
        std::memcpy(&ray, rays + i, sizeof ray);
        out += FormatLightToolsRay(ray, out);
    }
    return size_t(out - start);
}
}  // namespace

bool WriteLightToolsRays(COutputFile& file, const Ray* rays, size_t count, CBlockWriter* blocks) {
    // Formatting numbers is what text costs: blocks are formatted on helper
    // threads, each into its own buffer, while the caller writes the ones
    // before them in file order, so the bytes are those of one thread.
    std::unique_ptr<CBlockWriter> own;
    // Without a shared block writer, one is made for this call and freed when the call returns.
    if (!blocks) blocks = (own = std::make_unique<CBlockWriter>(LightToolsBlockBytes)).get();
    const size_t blockCount = (count + TextBlockRays - 1) / TextBlockRays;
    return blocks->Write(file, blockCount, [&](size_t block, char* out) {
        const size_t first = block * TextBlockRays;
        return FormatLightToolsBlock(rays + first, std::min(TextBlockRays, count - first), out);
    }) && !file.Failed();
}

bool WriteLightToolsEnd(COutputFile& file) {
    // The size minus one leaves out the string's terminating NUL.
    return file.Write(LightToolsEndMarker, int64_t(sizeof(LightToolsEndMarker) - 1));
}

bool PatchLightToolsFlux(COutputFile& file, int64_t fluxOffset, double flux) {
    const std::string text = FormatLightToolsFlux(flux);
    return file.Seek(fluxOffset) && file.Write(text.data(), int64_t(text.size())) && file.Flush();
}

CTxtSaveFile::CTxtSaveFile(const std::string& path, bool write) : CSaveFile(path, write), targetPath(path) {
    // TextMode makes WriteRayChunk send this writer's chunks to WriteChunk rather than writing raw
    // bytes.
    mode = TextMode;
}

bool CTxtSaveFile::WriteChunk(const RayChunk& chunk) {
    size_t count = 0;
    const Ray* rays = RaysOf(chunk, count);
    return WriteRays(rays, count);
}

bool CTxtSaveFile::WriteRays(const Ray* rays, size_t count) {
    std::lock_guard<std::mutex> guard(lock);
    return WriteLightToolsRays(file, rays, count, &Blocks(LightToolsBlockBytes));
}

int CTxtSaveFile::ReadHeader() {
    // Places the position at the first data line, or at the end of the file when no data is found;
    // nothing moves when the seek to the start fails.
    if (file.Seek(0)) {
        const int64_t offset = FindLightToolsData(file);
        file.Seek(offset >= 0 ? offset : file.Length());
    }
    return 0;
}

int CTxtSaveFile::WriteHeader() {
    if (!file.Seek(0)) return 0;
    const int64_t written = WriteLightToolsHeader(file, targetPath, fluxOffset);
    return written > 0 && file.Flush() ? int(written) : 0;
}

// Only the flux is written; the count is not stored in this format.
bool CTxtSaveFile::SetCountAndFlux(int64_t, double flux) { return PatchLightToolsFlux(file, fluxOffset, flux); }

bool CTxtSaveFile::WriteFinalHeader(const RayFileLayout& layout) {
    // The end marker goes at the current position, after the last ray, before the patch seeks back
    // to the flux field.
    return WriteEndMarker() > 0 && SetCountAndFlux(layout.rayCount, layout.headerFlux);
}

int CTxtSaveFile::WriteEndMarker() {
    const int bytes = int(sizeof(LightToolsEndMarker) - 1);
    return WriteLightToolsEnd(file) && file.Flush() ? bytes : 0;
}
