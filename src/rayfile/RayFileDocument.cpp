#include "rayfile/RayFileDocument.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <new>

#include "core/PathParts.h"
#include "core/InputFile.h"
#include "core/LargeArrays.h"
#include "rayfile/RayDetection.h"
#include "rayfile/RayStream.h"
#include "rayfile/StatisticsPass.h"

const char* const NoHistoryHtml = "<center><b><font color=\"#7E3117\">File does not have history.</b></font></center>";
const char* const NotEnoughMemoryText = "Can not allocate enougth memory.";
const char* const TooManyRaysText = "This file holds more rays than can be counted (at most 2147483647).";
const char* const FindingMinMaxText = "Finding min max values";
const char* const ReadingDataText = "Reading data from ";
const char* const NoValidRayText = "This file holds no valid ray.";

std::string UnusableDataText(int64_t badLines, int64_t firstBadLine, int64_t invalidRays, int64_t firstInvalid) {
    std::string text;
    if (badLines == 1)
        text = "1 data line is not a ray (seven numbers) and was left out: line " + std::to_string(firstBadLine) + ".";
    else if (badLines > 1)
        text = std::to_string(badLines) +
               " data lines are not rays (seven numbers) and were left out; the first is line " +
               std::to_string(firstBadLine) + ".";
    if (invalidRays > 0) {
        if (!text.empty()) text += "\n";
        text += invalidRays == 1 ? "1 ray holds" : std::to_string(invalidRays) + " rays hold";
        text += " a value that is not a finite number and take" + std::string(invalidRays == 1 ? "s" : "") +
                " no part in the statistics, the view or the filters; the first is ray index " +
                std::to_string(firstInvalid) + ".";
    }
    return text;
}

namespace {
// The display-set copy yields this often; a yield per ray would spend more
// time in the event loop than in the copy.
constexpr int64_t kRaysPerYield = 65536;

void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool IsValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) return false;
        for (int k = 1; k <= extra; ++k)
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += size_t(extra) + 1;
    }
    return true;
}

std::string Utf16ToUtf8(const std::string& bytes, size_t start, bool bigEndian) {
    std::string out;
    uint32_t pendingHigh = 0;
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        const uint32_t a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        const uint32_t unit = bigEndian ? (a << 8 | b) : (b << 8 | a);
        if (unit >= 0xD800 && unit < 0xDC00) {
            pendingHigh = unit;
            continue;
        }
        if (unit >= 0xDC00 && unit < 0xE000 && pendingHigh) {
            AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
        } else {
            AppendUtf8(out, unit);
        }
        pendingHigh = 0;
    }
    return out;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    CInputFile file;
    if (!file.Open(path)) return false;
    const int64_t length = file.Length();
    if (length < 0) return false;
    bytes.resize(size_t(length));
    return file.Read(bytes.data(), length) == length;
}

// The cells of a far field the statistics pass measures, fresh for each pass.
bool AllocateFarFields(FarField& field, FarField& saved) {
    const FarFieldGrid grid = FarFieldGrid::FromSettings();
    return field.Allocate(grid) && saved.Allocate(grid);
}
}  // namespace

// ---- display length and colour ---------------------------------------------

float RayAppearance::Length(float flux, bool linear) const {
    if (double(minFlux) == double(maxFlux)) return maxRayLength;
    if (linear) {
        if (maxFlux == 0.0f) return 0.0f;
        return static_cast<float>(double(flux) / double(maxFlux) * double(maxRayLength));
    }
    if (!decadeLengths || decadeLengthCount <= 0) return maxRayLength;
    int digit = 0;
    const int exponent = DecadeExponent(flux, &digit);
    int index = exponent > lowestDecade ? exponent - lowestDecade : 0;
    index = std::min(index, decadeLengthCount - 1);
    return static_cast<float>(double(digit) / 10.0 * double(decadeLengthStep) + double(decadeLengths[index]));
}

ColorRGBA RayAppearance::Color(float flux) const {
    if (singleFlux || !colorScheme) return {1.0f, 1.0f, 1.0f, 1.0f};
    return colorScheme->GetColor(flux);
}

// ---- construction ----------------------------------------------------------

namespace {
// Documents alive; the buffers passes keep for the next pass serve only
// while one is.
std::atomic<int> openDocuments{0};
}  // namespace

IFile::IFile() : histograms(kHistogramSlots), historyHtml(NoHistoryHtml) {
    openDocuments.fetch_add(1, std::memory_order_relaxed);
    // A document whose far field cannot be had still loads: each pass sizes
    // its own grid and hands it over only when it is complete.
    if (!AllocateFarFields(farField, farFieldSaved)) {
        farField = FarField();
        farFieldSaved = FarField();
    }
}

IFile::IFile(RayFileType type) : IFile() {
    fileType = type;
    histograms[0] = CreateHistogram();
}

// Once the last document has closed, the buffers its passes kept for the
// next pass are given back with it.
IFile::~IFile() {
    if (openDocuments.fetch_sub(1, std::memory_order_acq_rel) == 1) ReleaseKeptArrays();
}

std::unique_ptr<IFile> CreateRayFileDocument(RayFileType type) {
    const RayFormatTraits* traits = FindRayFormat(type);
    return traits ? traits->makeDocument() : nullptr;
}

std::string IFile::GetFileDialogFilter() const {
    const RayFormatTraits* traits = FindRayFormat(RayFileType(fileType));
    return traits ? traits->dialogFilter : "All files|*.*";
}

const FilterState& IFile::GetCurrentFilter() const {
    static const FilterState noFilter;
    if (currentStep > 0 && size_t(currentStep) <= history.size()) return history[size_t(currentStep - 1)];
    return noFilter;
}

// ---- statistics ------------------------------------------------------------

struct IFile::Staged {
    RayStatistics stats;
    TStreamReport lines;
    FarField farField, farFieldSaved;
    std::unique_ptr<FluxHistogram> histogram;
    DecadeLengthTable decades;
    float sceneRadius = 0;
    std::unique_ptr<CColorScheme> colorScheme;
    std::unique_ptr<Ray[]> loadedRays, displayRays;
    int32_t loadedRayCount = 0, displayRayCount = 0, decimationStep = 0;

    // The display set, planned once the ray count is known. When the header
    // tells the count, the rays are kept during the statistics pass itself
    // and the file is read once instead of twice.
    bool planned = false;
    bool thinned = false;
    int64_t blockSize = 1, capacity = 0, displayStep = 1, kept = 0;

    // Allocates everything the display set needs; false (message shown)
    // when memory is short.
    bool Plan(int64_t rays, bool countKnown, int budget) {
        const int64_t b = budget;
        // Without a count (text) the file is always thinned.
        thinned = !countKnown || rays > 2 * b;
        if (thinned) {
            blockSize = std::max<int64_t>(1, rays / b);
            capacity = rays / blockSize;
        } else {
            capacity = rays;
            displayStep = rays > b + b / 2 ? 2 : 1;
        }
        const int64_t displayCapacity = thinned ? capacity : (rays + displayStep - 1) / displayStep;
        loadedRays = TryAllocate<Ray>(capacity);
        displayRays = TryAllocate<Ray>(displayCapacity);
        if (!loadedRays || !displayRays) {
            ShowError(NotEnoughMemoryText);
            return false;
        }
        decimationStep = static_cast<int32_t>(thinned ? blockSize : displayStep);
        planned = true;
        return true;
    }

    void Keep(const Ray* batch, size_t count, int64_t firstIndex) {
        const int64_t n = static_cast<int64_t>(count);
        if (thinned) {
            // One ray at a random place in each block; the blocks restart
            // with every batch.
            for (int64_t block = 0; block < n && kept < capacity; block += blockSize) {
                const int64_t pick = RandomOffset(static_cast<int>(block), static_cast<int>(blockSize));
                if (pick >= n) break;
                // A record that is not finite is never drawn: its block shows nothing.
                if (!IsFiniteRay(batch[pick])) continue;
                loadedRays[size_t(kept)] = displayRays[size_t(kept)] = batch[pick];
                ++kept;
            }
        } else if (firstIndex < capacity) {
            const int64_t take = std::min(n, capacity - firstIndex);
            std::copy(batch, batch + take, loadedRays.get() + firstIndex);
            kept = std::max(kept, firstIndex + take);
        }
    }
};

bool IFile::GatherStatistics(const std::string& filePath, const RayFileLayout& layout, bool full, Staged& staged) {
    if (!AllocateFarFields(staged.farField, staged.farFieldSaved) ||
        (full && !(staged.histogram = CreateHistogram()))) {
        ShowError(NotEnoughMemoryText);
        return false;
    }
    // Without rays to keep, the measuring threads read the records themselves
    // and no reader thread is needed.
    const bool readByWorkers = !staged.planned && !IsTextFormat(layout.type);
    CWorkerPool pool(readByWorkers ? CWorkerPool::ReadingHelpers() : CWorkerPool::DefaultHelpers());
    CStatisticsPass pass(full, &staged.farField, staged.histogram.get(), &pool);
    const StreamResult result = readByWorkers
                                    ? StreamRecordBatches(layout, filePath, progress,
                                                          [&](const CRecordReader& reader, int64_t, size_t count) {
                                                              return pass.AddRead(reader, count);
                                                          })
                                    : StreamRayFile(
                                          layout, filePath, progress,
                                          [&](const Ray* rays, size_t count, int64_t firstIndex) {
                                              pass.Add(rays, count);
                                              if (staged.planned) staged.Keep(rays, count, firstIndex);
                                              return true;
                                          },
                                          0, &staged.lines);
    // A pass that could not read the whole file would show wrong totals as if
    // they were right; the reader has already told the user why.
    if (result != StreamResult::Complete) return false;
    staged.stats = pass.Result();
    if (staged.stats.rays > INT32_MAX) {
        ShowError(TooManyRaysText);
        return false;
    }
    // The pass measures every ray of the file, so its far field is the
    // unfiltered one whatever step is on show.
    ::ComputeFarField(staged.farField, staged.farFieldSaved, false, true, false);
    if (!full) return true;

    const RayBounds& b = staged.stats.bounds;
    if (!b.Empty()) {
        const float squares = static_cast<float>(double(b.maxX) * b.maxX + double(b.maxY) * b.maxY +
                                                 double(b.maxZ) * b.maxZ);
        staged.sceneRadius = static_cast<float>(std::sqrt(double(squares)));
    }
    ComputeHistogramPercentages(staged.histogram.get(), staged.stats.fluxSum, staged.stats.rays);
    if (!BuildDecadeLengthTable(*staged.histogram, staged.sceneRadius, staged.decades)) {
        ShowError(NotEnoughMemoryText);
        return false;
    }
    return true;
}

void IFile::CommitStatistics(Staged& staged, bool full) {
    totalFlux = staged.stats.fluxSum;
    farField = std::move(staged.farField);
    farFieldSaved = std::move(staged.farFieldSaved);
    farFieldValid = true;
    if (!full) {
        std::copy(staged.stats.fluxVector, staged.stats.fluxVector + 3, fluxVector);
        return;
    }
    const RayBounds& b = staged.stats.bounds;
    minFlux = b.minFlux;
    maxFlux = b.maxFlux;
    minX = b.minX;
    maxX = b.maxX;
    minY = b.minY;
    maxY = b.maxY;
    minZ = b.minZ;
    maxZ = b.maxZ;
    rayCount = static_cast<int32_t>(staged.stats.rays);
    sceneRadius = maxRayLength = staged.sceneRadius;
    histograms[size_t(std::clamp(currentStep, 0, kHistogramSlots - 1))] = std::move(staged.histogram);
    lowestDecade = staged.decades.lowestDecade;
    decadeLengthStep = staged.decades.step;
    decadeLengthCount = staged.decades.count;
    decadeLengths = std::move(staged.decades.lengths);
    if (minFlux == maxFlux) singleFlux = true;
}

bool IFile::ComputeStatistics() {
    PassGuard guard(*this);
    if (!guard) return false;
    RayFileLayout layout;
    if (!ReadRayFileLayout(path, RayFileType(fileType), layout, false)) return false;
    const bool full = displayBudget != 0;
    Staged staged;
    if (!GatherStatistics(path, layout, full, staged)) return false;
    CommitStatistics(staged, full);
    return true;
}

// ---- loading ---------------------------------------------------------------

bool IFile::GatherDisplaySet(const std::string& filePath, const RayFileLayout& layout, int budget, Staged& staged) {
    if (!staged.planned) {
        if (!staged.Plan(staged.stats.rays, layout.rayCount >= 0, budget)) return false;
        const StreamResult result = StreamRayFile(layout, filePath, progress,
                                                  [&](const Ray* batch, size_t count, int64_t firstIndex) {
                                                      staged.Keep(batch, count, firstIndex);
                                                      return true;
                                                  });
        if (result != StreamResult::Complete) return false;
    }
    staged.loadedRayCount = static_cast<int32_t>(staged.kept);
    if (staged.thinned) {
        staged.displayRayCount = static_cast<int32_t>(staged.kept);
    } else {
        int64_t shown = 0;
        for (int64_t i = 0; i < staged.kept; i += staged.displayStep) {
            // Every record stays in memory for the filters and exports; only
            // finite ones are drawn.
            if (!IsFiniteRay(staged.loadedRays[size_t(i)])) continue;
            staged.displayRays[size_t(shown++)] = staged.loadedRays[size_t(i)];
            if (progress && shown % kRaysPerYield == 0) progress->Yield();
        }
        staged.displayRayCount = static_cast<int32_t>(shown);
    }
    return true;
}

bool IFile::Load(const std::string& filePath, int budget) {
    PassGuard guard(*this);
    if (!guard) return false;
    budget = std::max(budget, 0);

    std::string companion;
    const bool hasHistory = FileExists(HistoryCompanionPath(filePath)) &&
                            ReadWholeFile(HistoryCompanionPath(filePath), companion);

    RayFileLayout layout;
    if (!ReadRayFileLayout(filePath, RayFileType(fileType), layout, true)) return false;
    if (layout.rayCount > INT32_MAX) {
        ShowError(TooManyRaysText);
        return false;
    }
    const bool full = budget != 0;
    LoadingOverlayScope overlay(loadingOverlay);
    if (full) overlay.Show(FindingMinMaxText, layout.rayCount >= 0);

    Staged staged;
    if (full && layout.rayCount >= 0 && !staged.Plan(layout.rayCount, true, budget)) return false;
    if (!GatherStatistics(filePath, layout, full, staged)) return false;
    const std::string unusable = UnusableDataText(staged.lines.badLines, staged.lines.firstBadLine,
                                                  staged.stats.invalidRays, staged.stats.firstInvalid);
    if (!unusable.empty() && staged.stats.rays == staged.stats.invalidRays) {
        ShowError(std::string(NoValidRayText) + "\n" + unusable);
        return false;
    }
    if (full) {
        overlay.Hide();
        if (staged.stats.bounds.minFlux != staged.stats.bounds.maxFlux)
            staged.colorScheme.reset(new (std::nothrow)
                                         CColorScheme(staged.stats.bounds.minFlux, staged.stats.bounds.maxFlux));
        overlay.Show(ReadingDataText + FileNameOf(filePath), true);
        if (!GatherDisplaySet(filePath, layout, budget, staged)) return false;
    }

    // Everything is in hand: only now does the document change.
    path = filePath;
    displayBudget = budget;
    if (hasHistory) historyHtml = DecodeReportText(companion);
    CommitStatistics(staged, full);
    if (!full) return true;
    if (!layout.unitText.empty()) unitText = layout.unitText;
    if (layout.hasHeaderFlux) totalFlux = layout.headerFlux;
    colorScheme = std::move(staged.colorScheme);
    loadedRays = std::move(staged.loadedRays);
    loadedRayCount = staged.loadedRayCount;
    displayRays = std::move(staged.displayRays);
    displayRayCount = shownRayCount = staged.displayRayCount;
    // Loading shows every ray with the linear length rule, unscaled.
    chosenRuleRayCount = 0;
    decimationStep = staged.decimationStep;
    DisplayChanged();
    saved = true;
    // Told once, after the load, in one box: what could be read is shown.
    std::string notes = RayCountMismatchText(layout);
    if (!unusable.empty()) notes += (notes.empty() ? "" : "\n") + unusable;
    if (!notes.empty()) UserMessages().ShowMessage(notes, RayCountWarningCaption, MessageIcon::Warning);
    return true;
}

// ---- display and far field -------------------------------------------------

RayAppearance IFile::Appearance() const {
    RayAppearance a;
    a.minFlux = minFlux;
    a.maxFlux = maxFlux;
    a.maxRayLength = maxRayLength;
    a.singleFlux = singleFlux;
    a.colorScheme = colorScheme.get();
    a.decadeLengths = decadeLengths.get();
    a.decadeLengthCount = decadeLengthCount;
    a.decadeLengthStep = decadeLengthStep;
    a.lowestDecade = lowestDecade;
    return a;
}

float IFile::RayLength(float flux, bool linear) const { return Appearance().Length(flux, linear); }

ColorRGBA IFile::RayColor(float flux) const { return Appearance().Color(flux); }

RayBounds IFile::Bounds() const {
    RayBounds b;
    b.minFlux = minFlux;
    b.maxFlux = maxFlux;
    b.minX = minX;
    b.maxX = maxX;
    b.minY = minY;
    b.maxY = maxY;
    b.minZ = minZ;
    b.maxZ = maxZ;
    return b;
}

void IFile::DisplayChanged() {
    // One counter for every document: a view that is handed another document
    // never takes its revision for the one it built.
    static std::atomic<uint64_t> revisions{0};
    displayRevision_ = ++revisions;
}

void IFile::AccumulateFarFieldSpeos(const SpeosRay& speos) {
    Ray ray;
    SpeosRayToRay(speos, ray);
    farField.Accumulate(ray);
}

void IFile::ComputeFarField(bool restore, bool keepCopy) {
    ::ComputeFarField(farField, farFieldSaved, restore, keepCopy, IsDirectionOnlyFilter(GetCurrentFilter().flags));
    farFieldValid = true;
}

double IFile::HistogramFluxTotal() const {
    return ::HistogramFluxTotal(histograms.empty() ? nullptr : histograms[0].get());
}

bool IFile::IsHeaderFluxConsistent() const { return FluxTotalsAgree(HistogramFluxTotal(), totalFlux); }

std::array<float, 3> ProbeRayFileInfo(const std::string& path, double& totalFlux) {
    const RayFileType type = DetectRayFileType(path);
    auto file = CreateRayFileDocument(type);
    if (!file || !file->Load(path, 0)) return {0.0f, 0.0f, 0.0f};
    // The numbers come from the records that are there, as after a full
    // load, which says so of a file its header does not match; the
    // statistics-only load does not, so the probe does, naming the file
    // among the others it is compared with.
    RayFileLayout layout;
    if (ReadRayFileLayout(path, type, layout, false)) {
        const std::string mismatch = RayCountMismatchText(layout);
        if (!mismatch.empty())
            UserMessages().ShowMessage(path + "\n" + mismatch, RayCountWarningCaption, MessageIcon::Warning);
    }
    totalFlux = file->totalFlux;
    return file->GetFluxVector();
}

// ---- the session report beside a file -------------------------------------

std::string HistoryCompanionPath(const std::string& rayFilePath) {
    // Only a dot inside the file name starts an extension: "runs.v2/lamp"
    // has none and looks for "runs.v2/lamp.html".
    const size_t dot = ExtensionDot(rayFilePath);
    if (dot == std::string::npos) return rayFilePath + ".html";
    return rayFilePath.substr(0, dot) + ".html";
}

std::string DecodeReportText(const std::string& bytes) {
    auto startsWith = [&](const char* prefix, size_t n) {
        return bytes.size() >= n && bytes.compare(0, n, prefix, n) == 0;
    };
    if (startsWith("\xEF\xBB\xBF", 3)) return bytes.substr(3);
    if (startsWith("\xFF\xFE", 2)) return Utf16ToUtf8(bytes, 2, false);
    if (startsWith("\xFE\xFF", 2)) return Utf16ToUtf8(bytes, 2, true);
    if (IsValidUtf8(bytes)) return bytes;
    std::string out;
    for (char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}
