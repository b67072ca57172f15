/*
 * Tests the filtered export end to end: a ray file is written in each format, loaded, filtered by
 * one step and exported into a redirected output directory, and the exported file, its DIFF
 * companion and the HTML session report are read back and checked against a predicate built
 * independently from the same step. Other tests cover how outputs are named, the exact report
 * text, background jobs registered in JobRegistry, and failures forced with file-size limits,
 * read-only folders or stopped passes. Each test clears JobRegistry first, sets the global output
 * directory through OutputDirectory, and captures user messages with RecordingMessages.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <optional>

#include "FilterFixtures.h"
#include "rayfile/FilteredExport.h"
#include "core/JobRegistry.h"
#include "rayfile/RayFileDocument.h"
#include "rayfile/SessionReport.h"
#include "core/Settings.h"
#include "support/Fakes.h"

namespace {
// The files an export wrote into a directory, told apart by their names.
struct ExportedFiles {
    // Paths of the exported ray file, its DIFF companion and the session report; a field stays
    // empty when no file of that kind was found.
    std::string output, diff, report;
};
// Classifies by name alone: ".html" makes the report, "]DIFF." the companion, and anything else
// the output. If two files fall into one kind, the one visited last wins, and directory order is
// unspecified. The directory must exist, or directory_iterator throws.
ExportedFiles FindExported(const std::string& directory) {
    ExportedFiles found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string path = entry.path().string();
        // The size check keeps compare inside the string for names shorter than the suffix.
        if (path.size() > 5 && path.compare(path.size() - 5, 5, ".html") == 0) found.report = path;
        else if (path.find("]DIFF.") != std::string::npos) found.diff = path;
        else found.output = path;
    }
    return found;
}

// Scoped override of the global output directory: it remembers the previous value, creates the
// path with its parents, and restores the previous value on destruction. Nested instances
// therefore unwind in reverse order.
class OutputDirectory {
public:
    explicit OutputDirectory(const std::string& path) : previous_(GetOutputDirectory()) {
        std::filesystem::create_directories(path);
        SetOutputDirectory(path);
    }
    ~OutputDirectory() { SetOutputDirectory(previous_); }

private:
    std::string previous_;
};

// Collects what JobRegistry::OpenFinishedFiles hands out: the paths to open after a reload export,
// and the ids of documents whose export finished.
class RecordingJobListener final : public IJobListener {
public:
    void OpenFinishedFile(const std::string& path) override { opened.push_back(path); }
    void ExportSaved(int32_t jobId) override { saved.push_back(jobId); }
    std::vector<std::string> opened;
    std::vector<int32_t> saved;
};

// Index 6 of StepsOfEveryKind is the "cone" step (direction 0.6, 0, 0.8, angle 50), so reordering
// that list silently changes the step these tests export.
FilterState ConeStep() { return StepsOfEveryKind()[6].step; }
}  // namespace

// An export of a step holds exactly the rays that pass, its DIFF companion
// exactly the others, in file order; both headers carry their counts and
// fluxes, every other header field as the source had it.
TEST(FilteredExport, SplitRoundTripForEveryFormat) {
    TempDir dir;
    RecordingMessages messages;
    JobRegistry::Clear();
    const std::vector<Ray> source = SpreadRays(2500);
    constexpr float kHeaderFlux = 1000.0f;
    for (RayFileType type : kEveryFormat) {
        // 10,000 exceeds the 2,500 rays, so all rays stay in memory; 300 is below it, so the
        // export must read the file again ("streamed").
        for (int budget : {10000, 300}) {
            const std::string name = std::string(FindRayFormat(type)->name) + (budget == 300 ? " streamed" : "");
            SCOPED_TRACE(name);
            // The budget is part of the name so the two loads of one format do not overwrite each
            // other's source file.
            const std::string path = dir.File("lamp" + std::to_string(budget) + FindRayFormat(type)->extension);
            WriteBytes(path, FormatFileBytes(type, source, kHeaderFlux));
            // The reference is what the shared stream reads back, not `source`, so any precision a
            // format loses on writing does not count as a mismatch.
            const std::vector<Ray> rays = RaysOfFile(type, path);
            auto file = CreateRayFileDocument(type);
            ASSERT_TRUE(file->Load(path, budget));
            // The id is the key JobRegistry uses; IsIdle(7) below checks that the export left no
            // job registered.
            file->documentId = 7;
            const FilterState step = ConeStep();
            ASSERT_TRUE(file->ApplyFilter(&step, false));
            ASSERT_FALSE(file->saved);

            const std::string out = dir.File("out " + name);
            OutputDirectory output(out);
            ASSERT_TRUE(file->ExportFiltered(file->currentStep, true, false));
            EXPECT_TRUE(file->saved);
            EXPECT_TRUE(JobRegistry::IsIdle(7));
            const ExportedFiles files = FindExported(out);
            ASSERT_FALSE(files.output.empty());
            ASSERT_FALSE(files.diff.empty());
            EXPECT_EQ(files.diff, DiffCompanionPath(files.output));

            // Histogram slot 0 belongs to the loaded file, which is what the export's first step
            // filters against, so this predicate reproduces the export's decision for each ray.
            const CFilterPredicate predicate(step, file->histograms[0].get());
            std::vector<Ray> passing, failing;
            double passingFlux = 0;
            // Splitting in file order gives the order both exported files must keep.
            for (const Ray& r : rays) {
                (predicate.Passes(r) ? passing : failing).push_back(r);
                if (predicate.Passes(r)) passingFlux += r.flux;
            }
            const std::vector<Ray> exported = RaysOfFile(type, files.output);
            const std::vector<Ray> rejected = RaysOfFile(type, files.diff);
            ASSERT_EQ(exported.size(), passing.size());
            ASSERT_EQ(rejected.size(), failing.size());
            for (size_t i = 0; i < passing.size(); ++i) ASSERT_TRUE(SameRay(exported[i], passing[i])) << i;
            for (size_t i = 0; i < failing.size(); ++i) ASSERT_TRUE(SameRay(rejected[i], failing[i])) << i;

            const std::string bytes = ReadBytes(files.output), diffBytes = ReadBytes(files.diff);
            // The DIFF flux is the header's claimed flux minus the passing sum, not the sum of the
            // failing rays: with header 1000 and 300.5 passing, the DIFF claims 699.5. Both values
            // are summed in double and rounded once, so an exact float comparison holds.
            const float passed = float(passingFlux), rest = float(double(kHeaderFlux) - passingFlux);
            const int32_t n = int32_t(passing.size()), m = int32_t(failing.size());
            switch (type) {
                case RayFileZemax:
                case RayFileTracePro: {
                    const auto h = HeaderFromBytes<DatHeader>(bytes), d = HeaderFromBytes<DatHeader>(diffBytes);
                    EXPECT_EQ(h.rayCount, n);
                    EXPECT_EQ(h.flux, passed);
                    // FormatFileBytes wrote twice the header flux here, and the export must copy
                    // it unchanged.
                    EXPECT_EQ(h.sourceFlux, 2 * kHeaderFlux);
                    EXPECT_EQ(d.rayCount, m);
                    EXPECT_EQ(d.flux, rest);
                    break;
                }
                case RayFileAsap: {
                    const auto h = HeaderFromBytes<DisHeader>(bytes), d = HeaderFromBytes<DisHeader>(diffBytes);
                    // This header stores the ray count twice, once as a float and once negated.
                    EXPECT_EQ(h.rayCount, float(n));
                    EXPECT_EQ(h.negRayCount, -n);
                    EXPECT_EQ(h.flux, passed);
                    EXPECT_STREQ(h.unitText, " mm ");
                    EXPECT_EQ(d.negRayCount, -m);
                    EXPECT_EQ(d.flux, rest);
                    break;
                }
                case RayFileLucidShape: {
                    const auto h = HeaderFromBytes<LucidShapeHeader>(bytes);
                    EXPECT_EQ(h.rayCount, n);
                    EXPECT_EQ(h.flux, passed);
                    EXPECT_EQ(h.marker, LucidShapeMarker);
                    EXPECT_EQ(HeaderFromBytes<LucidShapeHeader>(diffBytes).flux, rest);
                    break;
                }
                case RayFileSpeos: {
                    const auto h = HeaderFromBytes<SpeosHeader>(bytes);
                    EXPECT_EQ(h.flux, passed);
                    // The radiant flux follows the luminous flux at 683 lumens per watt.
                    EXPECT_EQ(h.radiantFlux, float(double(passed) / 683.0));
                    EXPECT_EQ(HeaderFromBytes<SpeosHeader>(diffBytes).flux, rest);
                    // Records are written whole: each keeps its wavelength.
                    for (size_t i = 0, k = 0; i < rays.size(); ++i) {
                        if (!predicate.Passes(rays[i])) continue;
                        SpeosRay record;
                        // Records are read from byte 28 on; k counts only the passing records,
                        // which sit one after another in the export.
                        std::memcpy(&record, bytes.data() + 28 + k++ * sizeof record, sizeof record);
                        // The wavelength is 600 plus the ray's index in the source, so a match
                        // proves the export copied the original record rather than rebuilding it
                        // from a Ray.
                        ASSERT_EQ(record.wavelength, 600.0f + float(i)) << i;
                    }
                    break;
                }
                case RayFileLightTools:
                    // rfind with position 0 returning 0 is a starts-with test; the expected header
                    // is built with the source path and the passing flux.
                    EXPECT_EQ(bytes.rfind(FormatLightToolsHeader(path, FormatLightToolsFlux(passingFlux)), 0), 0u);
                    // The text has no header flux: the reference is the sum of its rays.
                    EXPECT_EQ(diffBytes.rfind(
                                  FormatLightToolsHeader(path, FormatLightToolsFlux(file->totalFlux - passingFlux)), 0),
                              0u);
                    break;
                default: break;
            }
        }
    }
    // No format and no budget may have raised a message.
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(FilteredExport, NamesOfTheOutputs) {
    struct Case {
        const char* source;
        const char* stem;
    };
    const Case cases[] = {
        {"/data/lamp.dat", "lamp"},       {"/data/lamp-=-2010-09-25[9.05 Uhr 07 Sec].dat", "lamp"},
        {"/data/my-lamp.dat", "my-lamp"}, {"/data/my-lamp-=-2010-09-25[9.05 Uhr 07 Sec]DIFF.dat", "my-lamp"},
        {"/data.v2/lamp", "lamp"},        {"lamp.src", "lamp"},
    };
    // The stem drops the extension, any earlier "-=-" stamp and its DIFF tag, so re-exporting an
    // export does not pile up stamps; "/data.v2/lamp" shows that a dot inside a directory name is
    // not taken as an extension.
    for (const Case& c : cases) EXPECT_EQ(ExportStem(c.source), c.stem) << c.source;

    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 110 and 8 give September 2010.
    t.tm_year = 110, t.tm_mon = 8, t.tm_mday = 25, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7;
    // The hour is not zero-padded, while minutes and seconds are, as 9.05 and 07 show.
    EXPECT_EQ(ExportStamp(t), "2010-09-25[9.05 Uhr 07 Sec]");
    t.tm_hour = 21, t.tm_min = 59, t.tm_sec = 0;
    EXPECT_EQ(ExportStamp(t), "2010-09-25[21.59 Uhr 00 Sec]");
    EXPECT_EQ(DiffCompanionPath("/o/lamp-=-2010-09-25[9.05 Uhr 07 Sec].dat"),
              "/o/lamp-=-2010-09-25[9.05 Uhr 07 Sec]DIFF.dat");

    TFilteredExport job;
    job.outputDirectory = "/o/";
    job.sourcePath = "/in/lamp.ray";
    job.stamp = "S";
    job.type = RayFileSpeos;
    // The path is the directory as given (its trailing slash included), the stem, "-=-", the stamp
    // and the source's extension, here ".ray" for a Speos job.
    EXPECT_EQ(ExportOutputPath(job), "/o/lamp-=-S.ray");
    EXPECT_EQ(SessionReportPath(job.outputDirectory, "lamp", "S"), "/o/lamp-=-S.html");
}

TEST(FilteredExport, SessionReportText) {
    // A German locale writes a decimal comma, so the points in the expected text prove the report
    // formats numbers independently of the locale.
    ScopedGermanLocale german;  // numbers must still use a decimal point
    FilterState f;
    f.flags = IntensityIntervalFilter | IntensityIntervalFilterNegated | BoxFilter | SphereFilter |
              ConusDirectionFilter | PlaneFilter;
    f.intervalStart = 0.5f, f.intervalEnd = 2.25f;
    f.sphereCenter[0] = 1.5f, f.sphereRadius = 3;
    f.direction[0] = 0.6, f.direction[1] = 0, f.direction[2] = 0.8;
    f.coneAngle = 12.5f;
    f.planeNormal[2] = -1, f.planePoint[0] = 0.25;
    // The percent shows as "42" in the flux line, and the closing line gives 57.1, that is 100
    // minus 42.9, for the DIFF file.
    f.resultFlux = 42.9, f.resultPercent = 42.9, f.resultRayCount = 17;
    // The earlier report text is prepended verbatim, and the last argument is the DIFF path named
    // in the closing line.
    const std::string text = BuildSessionReport(f, "/in/lamp.dat", "EARLIER", "/o/lamp-=-SDIFF.dat");
    const std::string expected =
        "EARLIER"
        "<center><font size=\"-1\"><b>FILE SESSION : <a href=\"/in/lamp.dat\">/in/lamp.dat</a></center></b></font><br>"
        "<font color=\"#6E6A6B\"><center><b><i>SESSION INFORMATION</b></i><br>"
        "LUMINOUS FLUX FROM ORIGINAL FILE: 42.9 lm( 42 % )<br>RAY COUNT = 17</font></center><br><br><center>"
        "<table border=\"2\"><tr align=\"center\"><td><font color=\"#806517\">INTENSITY FILTER"
        "<font color=\"#FF0000\">(NEGATED)</font></tr></td></font>"
        "<tr><td>- Intensity interval = [ 0.500000 , 2.250000 ] </td></tr></table><br><br><br>"
        "<table border=\"2\"><tr align=\"center\"><td><font color=\"#7E2217\">POSITION FILTER</tr></td></font>"
        "<tr><td>- Sphere Center (x,y,z) = (1.500000 , 0.000000 , 0.000000) - Radius = 3.000000</td></tr>"
        "</table><br><br><br>"
        "<table border=\"2\"><tr align=\"center\"><td><font color=\"#C85A17\">DIRECTION FILTER</tr></td></font>"
        "<tr><td>- Unit Directional Vector ( x,y,z ) = (0.6 , 0 , 0.8)</td></tr>"
        "<tr><td>- Conus Representation Offset = 12.500000</td></tr></table><br><br><br>"
        "<table border=\"2\"><tr align=\"center\"><td><font color=\"#C62222\">PLANE FILTER</tr></td></font>"
        "<tr><td>- Plane Normal Vector ( x,y,z ) = (0 , 0 , -1)</td></tr>"
        "<tr><td>- Plane Position ( x,y,z ) = (0.25 , 0 , 0)</td></tr></table><br><br><br>"
        "</center>=================================================<br>"
        "Generated diffrence file with 57.1 % LUMINOUS FLUX.<br>Filename = /o/lamp-=-SDIFF.dat<br>";
    // The comparison is exact, so any change to tags, spacing or number format breaks it; scalars
    // print with six decimals, vector components in the shorter form.
    EXPECT_EQ(text, expected);

    FilterState pyramid;
    pyramid.flags = PyramidDirectionFilter | PyramidDirectionFilterNegated | IntensityRadiusFilter;
    pyramid.horizontalOffset = 10, pyramid.verticalOffset = 5;
    pyramid.decadeExponent = -2, pyramid.decadeOffset = 1;
    // With an empty DIFF path the closing "Generated" line is left out, as checked at the end of
    // this test.
    const std::string rows = BuildSessionReport(pyramid, "a.dat", "", "");
    EXPECT_NE(rows.find("DIRECTION FILTER<font color=\"#FF0000\">(NEGATED)</font>"), std::string::npos);
    EXPECT_NE(rows.find("<tr><td>- Pyramidal Representation Offset </td></tr><tr><td>- Horizontal Angle = 10.000000"
                        "</td></tr><tr><td>- Vertical   Angle = 5.000000</td></tr>"),
              std::string::npos);
    EXPECT_NE(rows.find("<tr><td>- Intensity radius center (10^x) : x = -2</td></tr><tr><td>- Intensity offset = 1"),
              std::string::npos);
    EXPECT_EQ(rows.find("Generated"), std::string::npos);
}

TEST(FilteredExport, ReportsChainAndFilterAndReloadOpensTheOutput) {
    RecordingMessages messages;
    JobRegistry::Clear();
    // 400 rays under a budget of 1,000 stay in memory, with a header flux of 100.
    FilteredDocument doc(400, 1000, 0, 100.0f);
    DATFile& file = doc.file;
    const TempDir& dir = doc.dir;
    file.documentId = 3;

    // "Filter and Reload" exports with the panel's step, history or not.
    FilterState panel;
    panel.flags = IntensityProcentFilter;
    panel.minPercent = 60;
    OutputDirectory first(dir.File("first"));
    // Step -1 with a panel record exports that record without adding it to the history, and the
    // third argument asks for a reload, which queues the output for opening.
    ASSERT_TRUE(file.ExportFiltered(-1, false, true, &panel));
    const ExportedFiles one = FindExported(dir.File("first"));
    ASSERT_FALSE(one.report.empty());
    RecordingJobListener listener;
    // Delivers the queued finished-file notes to the listener; only the reload export has produced
    // one so far.
    JobRegistry::OpenFinishedFiles(listener);
    EXPECT_EQ(listener.opened, std::vector<std::string>{one.output});
    // The minimum-percent row shows the smallest flux that passed, not the
    // panel record's unset result.
    const CFilterPredicate predicate(panel, file.histograms[0].get());
    // If no ray passed, smallest would stay FLT_MAX and the search below would fail.
    float smallest = FLT_MAX;
    for (const Ray& r : doc.rays)
        if (predicate.Passes(r)) smallest = std::min(smallest, r.flux);
    const std::string report = ReadBytes(one.report);
    // FloatToString must format exactly as the report does for this find to match.
    EXPECT_NE(report.find("<tr><td>- Min procent filter = " + FloatToString(smallest) + "</td></tr>"),
              std::string::npos)
        << report;

    // Its report beside it travels along into the export of the export.
    const std::string copy = dir.File("first/lamp-=-copy.dat"), copyReport = dir.File("first/lamp-=-copy.html");
    // The copy's name keeps stem "lamp", and the report is copied to the same name with ".html",
    // which is where the next export looks for an earlier report.
    std::filesystem::copy_file(one.output, copy);
    std::filesystem::copy_file(one.report, copyReport);
    DATFile second;
    ASSERT_TRUE(second.Load(copy, 1000));
    const FilterState box = StepsOfEveryKind()[0].step;
    ASSERT_TRUE(second.ApplyFilter(&box, false));
    OutputDirectory again(dir.File("second"));
    // Step 1 is the box step applied to the second document.
    ASSERT_TRUE(second.ExportFiltered(1, false, false));
    const ExportedFiles two = FindExported(dir.File("second"));
    // The name comes from the stem "lamp", with "-=-copy" stripped off.
    EXPECT_EQ(std::filesystem::path(two.output).filename().string().rfind("lamp-=-", 0), 0u) << "named from the stem";
    const std::string chained = ReadBytes(two.report);
    // The earlier report must be the chained report's exact prefix, with the new session appended
    // after it.
    EXPECT_EQ(chained.rfind(report, 0), 0u) << "the earlier report comes first";
    EXPECT_GT(chained.size(), report.size());

    // Once the report beside the source is gone, the next starts afresh.
    std::filesystem::remove(copyReport);
    OutputDirectory third(dir.File("third"));
    ASSERT_TRUE(second.ExportFiltered(1, false, false));
    // Without the report beside the source, the new report starts directly at its own session
    // header.
    EXPECT_EQ(ReadBytes(FindExported(dir.File("third")).report).rfind("<center><font size=\"-1\"><b>FILE SESSION", 0),
              0u);
    JobRegistry::OpenFinishedFiles(listener);
    // The two exports of the second document passed reload=false, so the listener still holds only
    // the first path.
    EXPECT_EQ(listener.opened.size(), 1u) << "exports without reload open nothing";
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(FilteredExport, NothingToExportOrNowhereToWrite) {
    JobRegistry::Clear();
    FilteredDocument doc(100, 1000, 0, 100.0f);
    DATFile& file = doc.file;
    const TempDir& dir = doc.dir;
    const std::string& path = doc.path;
    file.documentId = 5;
    OutputDirectory output(dir.File("out"));
    {
        RecordingMessages messages;
        // Without a history step or a panel record there is nothing to export, and this fails
        // without any message.
        EXPECT_FALSE(file.ExportFiltered(-1, false, false)) << "no step yet";
        EXPECT_FALSE(file.ExportFiltered(0, false, false));
        EXPECT_TRUE(messages.Texts().empty());
    }
    const FilterState box = StepsOfEveryKind()[0].step;
    ASSERT_TRUE(file.ApplyFilter(&box, false));
    // Step 0 is the unfiltered file and 2 lies beyond a history of one step, so both are refused
    // before anything is written.
    EXPECT_FALSE(file.ExportFiltered(0, false, false));
    EXPECT_FALSE(file.ExportFiltered(2, false, false));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("out")));
    {
        RecordingMessages messages;
        FilterState panel;
        // A minimum percent of 0 is refused with a message rather than exporting every ray.
        panel.flags = IntensityProcentFilter;  // minPercent 0
        EXPECT_FALSE(file.ExportFiltered(-1, false, true, &panel));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Invalid min procent nummer"});
    }
    {
        RecordingMessages messages;
        // The directory is set directly without being created, so opening the output fails; the
        // message names the intended "stem-=-" path, and the scoped OutputDirectory still restores
        // the previous setting at the end.
        SetOutputDirectory(dir.File("missing/deeper"));
        EXPECT_FALSE(file.ExportFiltered(1, true, false));
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].text.rfind("Failed to open " + dir.File("missing/deeper/lamp-=-"), 0), 0u);
        EXPECT_EQ(messages.Messages()[0].caption, "Export Error");
        EXPECT_TRUE(JobRegistry::IsIdle(5));
    }
    {
        RecordingMessages messages;
        SetOutputDirectory(dir.File("out"));
        // Even with all 100 rays in memory, the export opens the source, so deleting it makes the
        // export fail with the source path named, and the document stays unsaved.
        std::filesystem::remove(path);
        EXPECT_FALSE(file.ExportFiltered(1, false, false));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Failed to open " + path});
        EXPECT_TRUE(JobRegistry::IsIdle(5));
        EXPECT_FALSE(file.saved);
    }
}

TEST(FilteredExport, BackgroundExportRegistersBeforeItStarts) {
    TempDir dir;
    RecordingMessages messages;
    JobRegistry::Clear();
    const std::string path = dir.File("lamp.src");
    WriteBytes(path, FormatFileBytes(RayFileTracePro, SpreadRays(3000), 100.0f));
    SRCFile file;
    // 500 is below the 3,000 rays, so the document is thinned and the export must read the file.
    ASSERT_TRUE(file.Load(path, 500));  // thinned: the export reads the file
    file.documentId = 11;
    const FilterState step = ConeStep();
    ASSERT_TRUE(file.ApplyFilter(&step, false));
    OutputDirectory output(dir.File("out"));

    // A job of the document already runs: a second export is not started.
    ASSERT_TRUE(JobRegistry::TryAddJob(11, "other"));
    EXPECT_FALSE(StartFilteredExport(file, 1, false, false));
    JobRegistry::RemoveJob(11);

    // The job is registered before its thread starts, so the immediate second call below is
    // refused even though the first may still be running.
    ASSERT_TRUE(StartFilteredExport(file, 1, true, false));
    // A double click: the job is registered from the start, so this one waits.
    EXPECT_FALSE(StartFilteredExport(file, 1, true, false));
    // After the wait no worker thread may remain and the document's id must be free.
    WaitForAllJobs();
    EXPECT_EQ(LiveJobThreads(), 0);
    EXPECT_TRUE(JobRegistry::IsIdle(11));
    const ExportedFiles files = FindExported(dir.File("out"));
    EXPECT_FALSE(files.output.empty());
    EXPECT_FALSE(files.diff.empty());
    EXPECT_FALSE(files.report.empty());
    // The document is marked saved on the GUI thread, when the note comes in.
    EXPECT_FALSE(file.saved);
    RecordingJobListener listener;
    JobRegistry::OpenFinishedFiles(listener);
    EXPECT_EQ(listener.saved, std::vector<int32_t>{11});
    EXPECT_TRUE(listener.opened.empty());
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(FilteredExport, WriteFailureIsShownAndLeavesNoFileThatLooksWhole) {
    RecordingMessages messages;
    JobRegistry::Clear();
    FilteredDocument doc(3000, 5000, 0, 100.0f);
    doc.file.documentId = 8;
    FilterState all;
    all.flags = PlaneFilter;
    all.planeNormal[2] = 0;
    ASSERT_TRUE(doc.file.ApplyFilter(&all, false));
    OutputDirectory output(doc.dir.File("out"));
    // A full disk, as far as this process can tell: files may not grow past
    // 20,000 bytes (the export needs 84,000).
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Past RLIMIT_FSIZE the process would receive SIGXFSZ, whose default action ends it; with the
    // signal ignored, the write fails with EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool exported = doc.file.ExportFiltered(1, false, false);
    // The limit and the handler are restored before any check, so a failing assertion cannot leave
    // them in place for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(exported);
    EXPECT_FALSE(doc.file.saved);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text.rfind("Failed to write " + doc.dir.File("out/lamp-=-"), 0), 0u);
    EXPECT_EQ(messages.Messages()[0].caption, "Export Error");
    // The partial output must have been removed, leaving the directory empty.
    EXPECT_TRUE(std::filesystem::is_empty(doc.dir.File("out")));
    EXPECT_TRUE(JobRegistry::IsIdle(8));
}

// An export running in the background when the program closes stops
// where it is: whatever it read, it is no export and leaves no file.
TEST(FilteredExport, AnExportStoppedByTheProgramClosingLeavesNothing) {
    TempDir dir;
    RecordingMessages messages;
    JobRegistry::Clear();
    const std::vector<Ray> source = SpreadRays(2500);
    for (RayFileType type : kEveryFormat) {
        SCOPED_TRACE(FindRayFormat(type)->name);
        const std::string path = dir.File(std::string("lamp") + FindRayFormat(type)->extension);
        WriteBytes(path, FormatFileBytes(type, source, 1000.0f));
        auto file = CreateRayFileDocument(type);
        // A budget below the file's rays: the export reads the file again.
        ASSERT_TRUE(file->Load(path, 300));
        file->documentId = 11;
        const FilterState step = ConeStep();
        ASSERT_TRUE(file->ApplyFilter(&step, false));
        const std::string out = dir.File(std::string("out ") + FindRayFormat(type)->name);
        OutputDirectory output(out);
        // StopAllPasses makes the export's reading pass stop; ResumePasses re-enables passes so
        // later formats and tests can read.
        StopAllPasses();
        const bool exported = file->ExportFiltered(file->currentStep, true, false);
        ResumePasses();
        EXPECT_FALSE(exported);
        EXPECT_FALSE(file->saved);
        // OutputDirectory creates the folder, but the check accepts its absence too; only a
        // leftover file counts as a failure.
        EXPECT_TRUE(!std::filesystem::exists(out) || std::filesystem::is_empty(out));
        EXPECT_TRUE(JobRegistry::IsIdle(11));
    }
    EXPECT_TRUE(messages.Texts().empty());
}

// The report's DIFF name is the file the export wrote, also where the
// export's extension is not the source's (a LightTools text named ".ray", an
// upper-case ".DAT", a Speos file without its tag).
TEST(FilteredExport, SessionReportNamesTheFilesWritten) {
    TempDir dir;
    RecordingMessages messages;
    JobRegistry::Clear();
    struct Case {
        const char* name;
        RayFileType type;
        std::string source;  // empty: generated under `file`
        const char* file;
    };
    // LS_SHARED_DATA_DIR comes from the build; these two cases use real files whose extensions
    // differ from what the format usually writes.
    const std::string rays = std::string(LS_SHARED_DATA_DIR) + "/rays/";
    const Case cases[] = {
        {"real LightTools text named .ray", RayFileLightTools, rays + "tm25_Cyl10k.1.ray", ""},
        {"real Zemax file named .DAT", RayFileZemax, rays + "ansys_test_08_dat.DAT", ""},
        {"LightTools text named .ray", RayFileLightTools, "", "lamp.ray"},
        {"TracePro named .txt", RayFileTracePro, "", "lamp.txt"},
        {"Speos without its tag", RayFileSpeos, "", "lamp.ray"},
        {"LucidShape named .bin", RayFileLucidShape, "", "lamp.bin"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.source;
        if (path.empty()) {
            // The counter prefix keeps the generated sources distinct, and each case gets its own
            // output folder, so FindExported sees only that case's files.
            path = dir.File(std::to_string(n) + c.file);
            WriteBytes(path, FormatFileBytes(c.type, SpreadRays(500), 100.0f));
        }
        auto file = CreateRayFileDocument(c.type);
        ASSERT_TRUE(file->Load(path, 10000));
        const FilterState step = ConeStep();
        ASSERT_TRUE(file->ApplyFilter(&step, false));
        const std::string out = dir.File("out" + std::to_string(n++));
        OutputDirectory output(out);
        ASSERT_TRUE(file->ExportFiltered(file->currentStep, true, false));
        const ExportedFiles files = FindExported(out);
        ASSERT_FALSE(files.diff.empty());
        const std::string report = ReadBytes(files.report);
        // The report must name the DIFF path exactly as it was written, extension included.
        EXPECT_NE(report.find("Filename = " + files.diff + "<br>"), std::string::npos) << report;
    }
}

// The files of an export (the rays that pass, their DIFF companion and the
// session report that names both) come whole or not at all: whichever of
// them a full disk or a read-only folder stops, no file of the export is
// left, one message names that file and says why, and the job ends.
TEST(FilteredExport, AFileThatFailsLeavesNoFileOfTheExport) {
    struct Case {
        const char* name;
        bool passNone;        // every ray goes to the DIFF companion instead of the export
        long limit;           // bytes a file may grow to; 0: no limit
        bool readOnly;        // the output folder takes no new file
        std::string message;  // the start of the one message ...
        std::string named;    // ... which also holds this
        std::string reason;   // ... and ends in this line
    };
    // 3,000 rays make 84,208 bytes; the earlier report makes the session
    // report larger still.
    const Case cases[] = {
        {"the export on a full disk", false, 50000, false, "Failed to write ", "Sec].dat", "File too large"},
        {"the DIFF companion on a full disk", true, 50000, false, "Failed to write ", "Sec]DIFF.dat", "File too large"},
        {"the session report on a full disk", false, 150000, false, "Failed to write ", "Sec].html", "File too large"},
        {"a read-only folder", false, 0, true, "Failed to open ", "Sec].dat", "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobRegistry::Clear();
        // 3,000 rays over a budget of 500: the export streams the rays from the file.
        FilteredDocument doc(3000, 500, 0, 100.0f);
        doc.file.documentId = 9;
        // A report beside the source plus 200,000 bytes of history make the session report exceed
        // 150,000 bytes, while each ray file of 84,208 bytes fits, so the third case fails only at
        // the report.
        WriteBytes(doc.dir.File("lamp.html"), "an earlier report");
        doc.file.historyHtml = std::string(200000, 'h');
        FilterState step;
        // A plane normal of zero passes every ray, as in the other "all" steps, so the negated
        // form passes none. With 50,000 bytes allowed, the export is then a small header and the
        // DIFF companion fails instead.
        step.flags = PlaneFilter | (c.passNone ? PlaneFilterNegated : 0);
        step.planeNormal[2] = 0;
        ASSERT_TRUE(doc.file.ApplyFilter(&step, false));
        const std::string out = doc.dir.File("out");
        OutputDirectory output(out);
        std::optional<ReadOnlyFolder> readOnly;
        // ReadOnlyFolder changes the folder's permissions while it lives; the reset after the
        // export restores them before the checks and before TempDir cleanup.
        if (c.readOnly) readOnly.emplace(out);
        RecordingMessages messages;
        const bool exported = c.limit > 0
                                  ? WithFileSizeLimit(c.limit, [&] { return doc.file.ExportFiltered(1, true, false); })
                                  : doc.file.ExportFiltered(1, true, false);
        readOnly.reset();
        EXPECT_FALSE(exported);
        EXPECT_FALSE(doc.file.saved);
        ASSERT_EQ(messages.Messages().size(), 1u);
        const std::string text = messages.Messages()[0].text;
        // The one message starts with the failing action and the output path up to the stem.
        EXPECT_EQ(text.rfind(c.message + out + "/lamp-=-", 0), 0u) << text;
        EXPECT_NE(text.find(c.named + "\n" + c.reason), std::string::npos) << text;
        // Everything after the first newline is exactly the reason, so the reason is the message's
        // single last line.
        EXPECT_EQ(text.substr(text.find('\n') + 1), c.reason);
        EXPECT_EQ(messages.Messages()[0].caption, "Export Error");
        EXPECT_TRUE(std::filesystem::is_empty(out));
        EXPECT_TRUE(JobRegistry::IsIdle(9));
    }
}
