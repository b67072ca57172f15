// Ray files that are not what they claim: cut short, holding fewer or more
// records than their header announces. Each is told to the user once, and
// what can be read is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "FilterFixtures.h"
#include "rayfile/FilteredExport.h"
#include "core/JobRegistry.h"
#include "rayfile/RayFileDocument.h"
#include "core/Settings.h"
#include "support/Fakes.h"

namespace {
const std::string kRays = std::string(LS_SHARED_DATA_DIR) + "/rays/";

int32_t RecordBytesOf(RayFileType type) { return FindRayFormat(type)->recordBytes; }

// The bytes of a file of `type` announcing `announced` rays and holding the
// first `records` of them plus `stray` bytes of the next.
std::string CutFile(RayFileType type, int announced, int records, int stray) {
    const std::vector<Ray> rays = SpreadRays(announced > records ? announced : records + 1);
    std::string header = FormatFileBytes(type, std::vector<Ray>(rays.begin(), rays.begin() + announced), 10.0f);
    const size_t headerBytes = type == RayFileSpeos ? 28 : size_t(FindRayFormat(type)->headerBytes);
    header.resize(headerBytes);
    std::string all = FormatFileBytes(type, rays, 10.0f);
    return header + all.substr(headerBytes, size_t(records * RecordBytesOf(type) + stray));
}
}  // namespace

TEST(TruncatedRayFiles, EveryBinaryFormat) {
    TempDir dir;
    struct Case {
        const char* name;
        int announced, records, stray;
        const char* counted;    // the message of a format whose header has a count; "" none
        const char* uncounted;  // the same for Speos, which has no count
    };
    const Case cases[] = {
        {"whole", 11, 11, 0, "", ""},
        {"cut inside a record", 11, 5, 12,
         "The header announces 11 rays; the file holds 5 whole rays and 12 stray bytes.",
         "The file ends inside a record; it holds 5 whole rays and 12 stray bytes."},
        {"cut after a record", 11, 5, 0, "The header announces 11 rays; the file holds 5 whole rays.", ""},
        {"cut inside the last record", 1, 0, 27, "", ""},
        {"more records than announced", 3, 5, 0, "The header announces 3 rays; the file holds 5 whole rays.", ""},
        {"one ray announced, two held", 1, 2, 1,
         "The header announces 1 ray; the file holds 2 whole rays and 1 stray bytes.",
         "The file ends inside a record; it holds 2 whole rays and 1 stray bytes."},
    };
    for (RayFileType type : {RayFileZemax, RayFileTracePro, RayFileAsap, RayFileLucidShape, RayFileSpeos}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(FindRayFormat(type)->name) + ": " + c.name);
            const std::string path = dir.File("cut");
            WriteBytes(path, CutFile(type, c.announced, c.records, c.stray));
            RecordingMessages messages;
            auto file = CreateRayFileDocument(type);
            const std::string expected = type == RayFileSpeos ? c.uncounted : c.counted;
            if (c.records == 0) {
                // No whole record: refused, as a file without rays always was.
                EXPECT_FALSE(file->Load(path, 1000));
                EXPECT_EQ(messages.Texts(), std::vector<std::string>{NoRaysText});
                EXPECT_TRUE(file->path.empty());
                continue;
            }
            ASSERT_TRUE(file->Load(path, 1000));
            EXPECT_EQ(file->rayCount, c.records);
            EXPECT_EQ(file->loadedRayCount, c.records);
            if (!expected.empty()) {
                ASSERT_EQ(messages.Messages().size(), 1u);
                EXPECT_EQ(messages.Messages()[0].text, expected);
                EXPECT_EQ(messages.Messages()[0].icon, MessageIcon::Warning);
            } else {
                EXPECT_TRUE(messages.Texts().empty());
            }
        }
    }
}

// A header cut short is refused with the format's own text, and nothing loads.
TEST(TruncatedRayFiles, CutInsideTheHeader) {
    TempDir dir;
    struct Case {
        RayFileType type;
        const char* text;
    };
    const Case cases[] = {
        {RayFileZemax, "Bad file header. This is not DAT file."},
        {RayFileAsap, "Bad file header. This is not DIS file."},
        {RayFileLucidShape, "Bad file header. This is not RAY file."},
        // Counted before its header is looked at, and too short to hold a ray.
        {RayFileTracePro, NoRaysText},
        {RayFileSpeos, NoRaysText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FindRayFormat(c.type)->name);
        const std::string path = dir.File("cut");
        WriteBytes(path, FormatFileBytes(c.type, SpreadRays(3), 1.0f).substr(0, 25));
        RecordingMessages messages;
        auto file = CreateRayFileDocument(c.type);
        EXPECT_FALSE(file->Load(path, 1000));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(file->rayCount, 0);
    }
}

// The real Zemax file of 11 rays cut in the middle of its sixth record.
TEST(TruncatedRayFiles, RealZemaxFileCutInARecord) {
    TempDir dir;
    const std::string path = dir.File("cut.DAT");
    WriteBytes(path, ReadBytes(kRays + "ansys_test_08_dat.DAT").substr(0, 208 + 5 * 28 + 12));
    RecordingMessages messages;
    auto file = CreateRayFileDocument(RayFileZemax);
    ASSERT_TRUE(file->Load(path, 1000));
    EXPECT_EQ(file->rayCount, 5);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                    "The header announces 11 rays; the file holds 5 whole rays and 12 stray bytes."});
}

namespace {
// A LightTools text of our own header (7 lines) and the given data lines.
std::string LightToolsText(const std::vector<std::string>& lines) {
    std::string text = FormatLightToolsHeader("garbage.txt", FormatLightToolsFlux(1.0));
    for (const std::string& line : lines) text += line + "\r\n";
    return text + LightToolsEndMarker;
}
const std::string kGood = "1.0\t2.0\t3.0\t0.0\t0.0\t1.0\t0.5";
const std::string kOther = "-4.5 2.5e+00 7 0.6 0 -0.8 2";
}  // namespace

// A data line that does not hold seven numbers is no ray; the user learns how
// many such lines there were and the line number of the first. The first
// data line of our header is line 8.
TEST(GarbageRayFiles, LightToolsLinesThatAreNoRays) {
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int rays;
        const char* message;  // "" none
    };
    const Case cases[] = {
        {"clean", {kGood, kOther}, 2, ""},
        {"eighth column and blank lines", {kGood + "\t550", "", "   ", kOther}, 2, ""},
        {"words",
         {kGood, "x y z l m n flux", kOther},
         2,
         "1 data line is not a ray (seven numbers) and was left out: line 9."},
        {"broken numbers",
         {"1.2.3 2 3 0 0 1 1", kGood, "1 2 3 0 0 1 4e", "1 2 3 0 0 1 7mm", kOther},
         2,
         "3 data lines are not rays (seven numbers) and were left out; the first is line 8."},
        {"too few numbers",
         {kGood, "1 2 3 0 0 1", kOther},
         2,
         "1 data line is not a ray (seven numbers) and was left out: line 9."},
        {"beyond the float range",
         {kGood, "1e999 0 0 0 0 1 1", "1 2 3 0 0 1 -1e40", kOther},
         2,
         "2 data lines are not rays (seven numbers) and were left out; the first is line 9."},
        {"a word that starts with an l does not end the data",
         {kGood, "lamp", kOther},
         2,
         "1 data line is not a ray (seven numbers) and was left out: line 9."},
        {"signs and commas", {"+1.0, -2.0, 3, 0, 0, 1, +0.25", kGood}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("lt.txt");
        WriteBytes(path, LightToolsText(c.lines));
        RecordingMessages messages;
        LToolsFile file;
        ASSERT_TRUE(file.Load(path, 1000));
        EXPECT_EQ(file.rayCount, c.rays);
        EXPECT_EQ(file.displayRayCount, c.rays);
        for (float v : {file.minX, file.maxX, file.minY, file.maxY, file.minZ, file.maxZ, file.sceneRadius})
            EXPECT_TRUE(std::isfinite(v)) << v;
        EXPECT_EQ(messages.Texts(), *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

// The lines of a large text are parsed on helper threads: the lines that are
// no rays are counted and numbered as one thread reading line after line
// would, when the first of them lies in a later chunk too, and lines after
// the end marker are not read.
TEST(GarbageRayFiles, LightToolsLinesThatAreNoRaysInALaterChunk) {
    TempDir dir;
    // 31-byte lines: 270,600 and a bit fill the first chunk of the data.
    const int goodLines = 600000;
    struct Case {
        const char* name;
        std::vector<int> garbageAt;  // data-line indexes of lines that are no rays
        const char* message;
    };
    const Case cases[] = {
        {"one line in the last chunk",
         {560000},
         "1 data line is not a ray (seven numbers) and was left out: line 560008."},
        {"across the end of the first chunk",
         {270600},
         "1 data line is not a ray (seven numbers) and was left out: line 270608."},
        {"lines in every chunk",
         {300001, 30, 300000, 599999},
         "4 data lines are not rays (seven numbers) and were left out; the first is line 38."},
        {"the first in the second chunk",
         {299999, 400000},
         "2 data lines are not rays (seven numbers) and were left out; the first is line 300007."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines(size_t(goodLines), kGood);
        std::vector<int> garbage = c.garbageAt;
        std::sort(garbage.begin(), garbage.end());
        for (int at : garbage) lines.insert(lines.begin() + at, "x y z l m n flux");
        const std::string text = LightToolsText(lines) + "\r\nnot read 1 2\r\n";
        ASSERT_GT(text.size(), size_t(2 * TextChunkBytes));
        const std::string path = dir.File("large.txt");
        WriteBytes(path, text);
        RecordingMessages messages;
        LToolsFile file;
        ASSERT_TRUE(file.Load(path, 1000));
        EXPECT_EQ(file.rayCount, goodLines);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
    }
}

// A file with no valid ray at all is refused, and the document stays as it was.
TEST(GarbageRayFiles, NoValidRayIsRefused) {
    TempDir dir;
    struct Case {
        const char* name;
        RayFileType type;
        std::string bytes;
        std::string message;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"words only", RayFileLightTools, LightToolsText({"x y z l m n flux", "nothing here"}),
         std::string(NoValidRayText) +
             "\n2 data lines are not rays (seven numbers) and were left out; the first is line 8."},
        {"every record NaN", RayFileZemax,
         FormatFileBytes(RayFileZemax, std::vector<Ray>(3, Ray{nan, 0, 0, 0, 0, 1, 1}), 1),
         std::string(NoValidRayText) +
             "\n3 rays hold a value that is not a finite number and take no part in the statistics, the view or the "
             "filters; the first is ray index 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("bad");
        WriteBytes(path, c.bytes);
        RecordingMessages messages;
        auto file = CreateRayFileDocument(c.type);
        EXPECT_FALSE(file->Load(path, 1000));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(file->path.empty());
        EXPECT_FALSE(file->displayRays);
    }
}

// Binary records with NaN or infinite fields: the statistics are those of
// the finite rays alone, nothing drawn or measured is infinite, no filter
// lets them through, and an export with its DIFF companion still holds every
// record of the source once.
TEST(GarbageRayFiles, NonFiniteRecordsTakeNoPart) {
    TempDir dir;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        size_t index;
        Ray ray;
    };
    const Case cases[] = {
        {"NaN position", 3, Ray{nan, 0, 0, 0, 0, 1, 1}},        {"infinite x", 0, Ray{inf, 0, 0, 0, 0, 1, 1}},
        {"infinite direction", 7, Ray{0, 0, 0, 0, -inf, 0, 1}}, {"NaN flux", 250, Ray{0, 0, 0, 0, 0, 1, nan}},
        {"infinite flux", 499, Ray{0, 0, 0, 0, 0, 1, inf}},
    };
    const std::vector<Ray> valid = SpreadRays(500);
    for (RayFileType type : {RayFileZemax, RayFileSpeos}) {
        const std::string validPath = dir.File("valid");
        WriteBytes(validPath, FormatFileBytes(type, valid, 10.0f));
        auto reference = CreateRayFileDocument(type);
        ASSERT_TRUE(reference->Load(validPath, 100000));
        const FilterState cone = StepsOfEveryKind()[6].step;
        auto filtered = CreateRayFileDocument(type);
        ASSERT_TRUE(filtered->Load(validPath, 100000));
        ASSERT_TRUE(filtered->ApplyFilter(&cone, false));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(FindRayFormat(type)->name) + ": " + c.name);
            std::vector<Ray> rays = valid;
            rays.insert(rays.begin() + std::ptrdiff_t(c.index), c.ray);
            const std::string path = dir.File("mixed");
            WriteBytes(path, FormatFileBytes(type, rays, 10.0f));
            RecordingMessages messages;
            auto file = CreateRayFileDocument(type);
            ASSERT_TRUE(file->Load(path, 100000));
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{
                                            "1 ray holds a value that is not a finite number and takes no part in the "
                                            "statistics, the view or the filters; the first is ray index " +
                                            std::to_string(c.index) + "."});
            EXPECT_EQ(file->rayCount, 501);
            EXPECT_EQ(file->loadedRayCount, 501) << "every record stays for the exports";
            EXPECT_EQ(file->displayRayCount, 500);
            for (int k = 0; k < file->displayRayCount; ++k) ASSERT_TRUE(IsFiniteRay(file->displayRays[size_t(k)]));
            EXPECT_DOUBLE_EQ(file->HistogramFluxTotal(), reference->HistogramFluxTotal());
            for (auto [a, b] : {std::pair{file->minX, reference->minX},
                                {file->maxX, reference->maxX},
                                {file->minY, reference->minY},
                                {file->maxY, reference->maxY},
                                {file->minZ, reference->minZ},
                                {file->maxZ, reference->maxZ},
                                {file->minFlux, reference->minFlux},
                                {file->maxFlux, reference->maxFlux},
                                {file->sceneRadius, reference->sceneRadius}})
                EXPECT_EQ(a, b);
            for (int bin = 0; bin < kHistogramBins; ++bin)
                EXPECT_EQ((*file->histograms[0])[bin].count, (*reference->histograms[0])[bin].count) << bin;
            for (size_t cell = 0; cell < file->farField.grid.Cells(); ++cell)
                ASSERT_EQ(file->farField.cells[cell], reference->farField.cells[cell]) << cell;
            for (float v : file->GetViewExtent()) EXPECT_TRUE(std::isfinite(v));

            // Every kind of step, plain and negated: the record passes none.
            for (const NamedStep& step : StepsOfEveryKind()) {
                SCOPED_TRACE(step.name);
                const CFilterPredicate predicate(step.step, file->histograms[0].get());
                EXPECT_FALSE(predicate.Passes(c.ray));
            }

            // A split export: the record goes to the DIFF file, nothing is lost.
            ASSERT_TRUE(file->ApplyFilter(&cone, false));
            EXPECT_EQ(file->GetCurrentFilter().resultRayCount, filtered->GetCurrentFilter().resultRayCount);
            EXPECT_EQ(file->GetCurrentFilter().resultFlux, filtered->GetCurrentFilter().resultFlux);
            const std::string out = dir.File(std::string("out ") + FindRayFormat(type)->name + c.name) + "/";
            std::filesystem::create_directories(out);
            const std::string previous = GetOutputDirectory();
            SetOutputDirectory(out);
            JobRegistry::Clear();
            const bool exported = file->ExportFiltered(file->currentStep, true, false);
            SetOutputDirectory(previous);
            ASSERT_TRUE(exported);
            std::vector<Ray> written;
            for (const auto& entry : std::filesystem::directory_iterator(out)) {
                if (entry.path().extension() == ".html") continue;
                for (const Ray& r : RaysOfFile(type, entry.path().string())) written.push_back(r);
            }
            ASSERT_EQ(written.size(), rays.size());
            size_t unusable = 0;
            for (const Ray& r : written) unusable += IsFiniteRay(r) ? 0 : 1;
            EXPECT_EQ(unusable, 1u);
        }
    }
}
