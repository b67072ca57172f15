/*
 * Tests the LightTools text ray-file support from single numbers up to whole files. Numbers are
 * read with ParseFloatAt and ParseNthFloat, and lines become seven-value rays through
 * ParseLightToolsLine. Rays, flux and header are written with the same text under any locale, and
 * a text is detected by its start marker and first data line. The chunked CLightToolsDecoder must
 * give identical rays, counts and bad-line numbers however its input is split or spread over
 * threads. Many inputs are copied into heap buffers of exactly their size so that a read past the
 * end shows under the address sanitizer.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include "RayFileFixtures.h"
#include "rayfile/LightTools.h"
#include "support/Fakes.h"

namespace {
// Directory of the reference ray files; each test joins a file name onto it.
const std::string kRays = std::string(LS_SHARED_DATA_DIR) + "/rays/";

// One row for ParseFloatAt: found says whether a non-null pointer is expected, value is the float
// it must store, and rest is the text between the returned pointer and the end.
struct NumberCase {
    const char* name;
    const char* text;
    bool found;
    float value;
    const char* rest;  // what follows the number
};

// The rows show that blanks, tabs, commas, semicolons, '#' and '+' are skipped before a number. An
// exponent with no digits ends the number before the 'e'. Values out of float range become plus or
// minus infinity or 0, and a lone '-' before a blank is skipped so the next number is found.
const NumberCase kNumbers[] = {
    {"six decimals", "-1.500000e+01\t", true, -15.0f, "\t"},
    {"plain fraction", "2.5 ", true, 2.5f, " "},
    {"integer", "-7\r\n", true, -7.0f, "\r\n"},
    {"exponent after an integer", "3e+05 x", true, 3e5f, " x"},
    {"exponent without sign", "1.5e2,", true, 150.0f, ","},
    {"upper-case exponent", "1.5E+02", true, 150.0f, ""},
    {"rounded to nearest", "1.000000e-02", true, 0.01f, ""},
    {"three-digit exponent", "7.240707e-016 ", true, 7.240707e-16f, " "},
    {"leading point", ".5;", true, 0.5f, ";"},
    {"negative leading point", "-.25", true, -0.25f, ""},
    {"plus is a separator", "+1.5", true, 1.5f, ""},
    {"separators before", " \t,;# 4", true, 4.0f, ""},
    {"exponent without digits stops", "2e-x", true, 2.0f, "e-x"},
    {"beyond float range", "1e999", true, std::numeric_limits<float>::infinity(), ""},
    {"negative beyond range", "-4.0e+999", true, -std::numeric_limits<float>::infinity(), ""},
    {"below float range", "1.0e-999", true, 0.0f, ""},
    {"many digits", "123456789012345678901234567890.5", true, 1.2345679e29f, ""},
    {"a lone minus is no number", "- 6", true, 6.0f, ""},
    {"no number", "abc - . e", false, 0.0f, ""},
    {"empty", "", false, 0.0f, ""},
};
}  // namespace

TEST(LightToolsNumbers, ParseFloatAtTable) {
    for (const auto& c : kNumbers) {
        SCOPED_TRACE(c.name);
        const std::string text = c.text;
        // Copy into a buffer of exactly the text's size so that a read past
        // the end shows under the address sanitizer.
        std::unique_ptr<char[]> exact(new char[text.size() + 1]);
        std::memcpy(exact.get(), text.data(), text.size());
        // The -99 start value shows that the parser writes value even when it finds no number:
        // those rows expect 0.
        float value = -99.0f;
        // The end pointer is passed explicitly, so no terminator in the buffer is relied on.
        const char* after = ParseFloatAt(exact.get(), exact.get() + text.size(), value);
        ASSERT_EQ(after != nullptr, c.found);
        EXPECT_EQ(value, c.value);
        // EXPECT_EQ treats -0 and +0 as equal, so the sign bit is compared on its own, which also
        // checks the sign of the infinite rows.
        EXPECT_EQ(std::signbit(value), std::signbit(c.value));
        if (after) {
            // The rest is rebuilt from the bytes between the returned pointer and the end of the
            // buffer.
            EXPECT_EQ(std::string(after, size_t(exact.get() + text.size() - after)), c.rest);
        }
    }
}

TEST(LightToolsNumbers, NthFloatAndLinesTakeSevenNumbersAndFillMissingWithZero) {
    float value = -1;
    // The index is zero-based: 2 picks the third number, 3e-1.
    EXPECT_TRUE(ParseNthFloat(2, "  1.0e+00\t-2.5 3e-1 4", value));
    EXPECT_EQ(value, 0.3f);
    // Asking past the last number fails and resets value to 0.
    EXPECT_FALSE(ParseNthFloat(4, "1 2 3 4", value));
    EXPECT_EQ(value, 0.0f);

    Ray ray;
    // Eight columns and a lone CR at the end: only the first seven count, in the order x, y, z, l,
    // m, n, flux, so m is the fifth number and flux the seventh.
    const std::string eight =
        "    -0.6668399     -0.3333333         0.0001     -0.8660254   1.060575e-16            0.5    0.003106601      "
        "      550\r";
    EXPECT_EQ(ParseLightToolsLine(eight.data(), eight.data() + eight.size(), ray), 7);
    EXPECT_EQ(ray.x, -0.6668399f);
    EXPECT_EQ(ray.m, 1.060575e-16f);
    EXPECT_EQ(ray.flux, 0.003106601f);

    const std::string three = "1 2 3";
    // The preset flux shows that fields with no number are overwritten with 0, not left as they
    // were.
    ray.flux = 5;
    // The return value is the count of numbers read, here 3.
    EXPECT_EQ(ParseLightToolsLine(three.data(), three.data() + three.size(), ray), 3);
    EXPECT_EQ(ray.z, 3.0f);
    EXPECT_EQ(ray.l, 0.0f);
    EXPECT_EQ(ray.flux, 0.0f);
}

// Every number of a data line is written as std::to_chars writes the
// float's value (scientific, six decimals): ties at the seventh digit,
// carries into the next power of ten, values far from 1, signed zeros and
// a broad sample of every bit pattern.
TEST(LightToolsWriting, NumbersAreThoseOfToCharsForAnyFloat) {
    // Under a locale with a decimal comma, output that followed the locale would differ from
    // to_chars.
    ScopedGermanLocale german;
    auto expect = [](float value) {
        char expected[64];
        // Widening to double is exact, so to_chars rounds the float's exact value, ties included.
        const char* end = std::to_chars(expected, expected + 64, double(value), std::chars_format::scientific, 6).ptr;
        // All seven fields hold the same value, so only the first field, up to its tab, is
        // compared.
        const Ray ray{value, value, value, value, value, value, value};
        char line[LightToolsMaxLineBytes];
        const std::string text(line, FormatLightToolsRay(ray, line));
        return text.substr(0, text.find('\t')) == std::string(expected, size_t(end - expected));
    };
    // Edge values include exact ties at the seventh significant digit (1048576.5 and 1048577.5),
    // values whose rounding reaches the next power of ten, signed zeros, and the largest float,
    // the smallest normal float and the smallest subnormal float.
    const float edges[] = {0.0f,         -0.0f,      1.0f,       -1.0f,         0.5f,          1048576.5f,
                           1048577.5f,   8388607.5f, 9999999.0f, 9999999.5e-3f, 0.99999994f,   1e-15f,
                           9.99999e-16f, 1e28f,      9.9999e27f, 1e-45f,        3.4028235e38f, 1.1754944e-38f,
                           123456.75f,   0.1f,       1e7f,       999999.94f};
    for (float value : edges) EXPECT_TRUE(expect(value)) << value;
    // A fixed seed makes any failing value reproducible.
    std::mt19937 random(2024);
    int wrong = 0;
    for (int i = 0; i < 2000000; ++i) {
        // Random bits cover every pattern, infinities and NaNs included.
        const float any = std::bit_cast<float>(uint32_t(random()));
        // Ray values mostly lie near 1: half the sample is drawn there.
        const float near = std::ldexp(float(random() % 16777216) / 16777216.0f + 0.5f, int(random() % 40) - 20);
        for (float value : {any, i % 2 ? near : -near})
            if (!std::isnan(value) && !expect(value) && ++wrong < 10) ADD_FAILURE() << std::hexfloat << value;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(LightToolsWriting, FormatsExactTextWhateverTheLocale) {
    ScopedGermanLocale german;
    char line[LightToolsMaxLineBytes];
    const Ray ray{15.0f, -0.5f, 0.0f, 1e-20f, -3.5e30f, 1.0f, 123.456f};
    const size_t n = FormatLightToolsRay(ray, line);
    // Each field has six decimals and a signed two-digit exponent, fields are separated by tabs,
    // and the line ends in CRLF.
    EXPECT_EQ(std::string(line, n),
              "1.500000e+01\t-5.000000e-01\t0.000000e+00\t1.000000e-20\t-3.500000e+30\t1.000000e+00\t1.234560e+02\r\n");
    // The widest values in every field give the longest possible line, which must still fit
    // LightToolsMaxLineBytes.
    const Ray widest{-3.4028235e38f, -1.1754944e-38f, -3.4028235e38f, -3.4028235e38f,
                     -3.4028235e38f, -3.4028235e38f,  -3.4028235e38f};
    EXPECT_LE(FormatLightToolsRay(widest, line), LightToolsMaxLineBytes);

    struct FluxCase {
        double flux;
        const char* text;
    };
    // Flux text always takes ten characters. Negative values keep one decimal less, values beyond
    // range clamp to 9.9999e+99 or fall to zero, and nan and inf are padded with blanks. This
    // fixed width lets the header placeholder be overwritten in place.
    for (const auto& c :
         {FluxCase{123.456, "1.2346e+02"}, FluxCase{0.0, "0.0000e+00"}, FluxCase{1e-5, "1.0000e-05"},
          FluxCase{-1234.5, "-1.234e+03"}, FluxCase{2e150, "9.9999e+99"}, FluxCase{1e-150, "0.0000e+00"},
          FluxCase{std::nan(""), "nan       "}, FluxCase{-HUGE_VAL, "-inf      "}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatLightToolsFlux(c.flux), c.text);
    }

    int64_t fluxOffset = 0;
    // A line feed in the name becomes a blank so that DATANAME stays one line.
    const std::string header = FormatLightToolsHeader("/out/a\nb.txt", "          ", &fluxOffset);
    EXPECT_EQ(header,
              "# LightTools Ray Source File\r\n"
              "# Exported with KORVA LumaScope, https://korva.example/lumascope \r\n"
              "DATANAME: /out/a b.txt\r\n"
              "LT_FAR_FIELD_DATA: NO\r\n"
              "LT_DATA_ORIGIN: 0\t0\t0\r\n"
              "LT_RADIANT_FLUX:           \r\n"
              "LT_STARTOFDATA\r\n");
    // fluxOffset points at the ten-character placeholder, followed directly by its CRLF.
    EXPECT_EQ(header.substr(size_t(fluxOffset), 12), "          \r\n");

    // Read back under the same locale.
    float value = 0;
    // Under the German locale "1,5" must not read as 1.5.
    const std::string text = "1,5 2.75";
    ASSERT_NE(ParseFloatAt(text.data(), text.data() + text.size(), value), nullptr);
    EXPECT_EQ(value, 1.0f);  // the comma separates numbers here
    // The numbers are 1, 5 and 2.75, so index 2 is 2.75.
    EXPECT_TRUE(ParseNthFloat(2, text, value));
    EXPECT_EQ(value, 2.75f);
}

// A text is accepted only when the marker begins a line, matched case-insensitively and possibly
// indented. It must be followed by a line end and a first data line of at least seven numbers with
// a nonzero seventh. A zero byte before the marker ends the text.
TEST(LightToolsDetection, MarkerAndFirstDataLineDecide) {
    struct Case {
        const char* name;
        std::string text;
        bool isText;
    };
    const std::string line = "1.0\t2.0\t3.0\t0.0\t0.0\t1.0\t0.5\r\n";
    const Case cases[] = {
        {"ours", FormatLightToolsHeader("x", "1.0000e+00") + line + "LT_ENDOFDATA\r\n", true},
        {"lower case, blanks, eight columns", "lt_startofdata\r\n     1 2 3 0 0 1 0.25 550\r\n", true},
        {"bare line feed", "LT_STARTOFDATA\n1 2 3 4 5 6 7\n", true},
        {"marker ends the text", "LT_STARTOFDATA", false},
        {"indented marker", "  \tLT_StartOfData\r\n" + line, true},
        {"first flux zero", "LT_STARTOFDATA\r\n1 2 3 4 5 6 0\r\n1 2 3 4 5 6 7\r\n", false},
        {"first line short", "LT_STARTOFDATA\r\n1 2 3 4 5 6\r\n", false},
        {"marker inside a line", "DATANAME: LT_STARTOFDATA\r\n" + line, false},
        {"no marker", "9.000000\t4.000000\t0.000000\r\n" + line, false},
        {"zero byte before marker", std::string("abc\0", 4) + "\nLT_STARTOFDATA\r\n" + line, false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size copy, so that a scan past the end shows under the sanitizer.
        std::unique_ptr<char[]> exact(new char[c.text.size() + 1]);
        std::memcpy(exact.get(), c.text.data(), c.text.size());
        EXPECT_EQ(IsLightToolsText(exact.get(), c.text.size()), c.isText);
    }

    TempDir dir;
    WriteBytes(dir.File("flux0.txt"), "LT_STARTOFDATA\r\n1 2 3 4 5 6 0\r\n");
    EXPECT_TRUE(IsLightToolsFile(dir.File("flux0.txt")));  // the data is not looked at
    // Only a leading part of the file is searched: 10240 '#' bytes push the marker out of it.
    WriteBytes(dir.File("late.txt"), std::string(10240, '#') + "\nLT_STARTOFDATA\r\n" + line);
    EXPECT_FALSE(IsLightToolsFile(dir.File("late.txt")));
    EXPECT_FALSE(IsLightToolsFile(dir.File("missing.txt")));
    EXPECT_TRUE(IsLightToolsFile(kRays + "tm25_Cyl10k.1.ray"));
    EXPECT_FALSE(IsLightToolsFile(kRays + "tm25_ZemaxText.txt"));
}

namespace {
// Decodes `data` fed in the given pieces.
std::vector<Ray> Decode(const std::string& data, const std::vector<size_t>& cuts, CLightToolsDecoder** keep = nullptr) {
    // Rays from all batches, in the order they are handed over.
    std::vector<Ray> rays;
    int64_t expectedFirst = 0;
    // Each batch's first index must equal the number of rays already delivered, so batches arrive
    // in order with no gap. Returning true lets decoding go on.
    auto decoder = std::make_unique<CLightToolsDecoder>([&](const Ray* r, size_t n, int64_t first) {
        EXPECT_EQ(first, expectedFirst);
        expectedFirst += int64_t(n);
        rays.insert(rays.end(), r, r + n);
        return true;
    });
    size_t at = 0;
    for (size_t cut : cuts) {
        // Each piece in a buffer of its own size, like a chunk.
        std::unique_ptr<char[]> piece(new char[cut - at + 1]);
        std::memcpy(piece.get(), data.data() + at, cut - at);
        // A false return stops feeding the remaining pieces.
        if (!decoder->Feed(piece.get(), cut - at)) break;
        at = cut;
    }
    // Finish handles a last line that has no line end.
    decoder->Finish();
    // When keep is given, the caller takes ownership of the decoder.
    if (keep) *keep = decoder.release();
    return rays;
}

// Writes each ray with FormatLightToolsRay and joins the lines.
std::string RaysAsText(const std::vector<Ray>& rays) {
    std::string text;
    char line[LightToolsMaxLineBytes];
    for (const Ray& r : rays) text.append(line, FormatLightToolsRay(r, line));
    return text;
}
}  // namespace

TEST(LightToolsDecoder, EveryCutPositionGivesTheSameRays) {
    // The four rays are given four line shapes. The blank line is no ray, the end marker stops
    // reading, and the line after it is ignored.
    const auto rays = NumberedRays(4);
    // Varied line shapes: ours, an indented eight-column line, a line with a
    // three-digit exponent and LF only, a blank line, then the end marker.
    const std::string data = RaysAsText({rays[0], rays[1]}) + "   2  -1  2.25   0   0.6   0.8   0.375  550\r\n" +
                             "3\t-1.5\t2.25e+000\t0\t6e-001\t8.0e-001\t0.5\n\r\n" +
                             "lt_endofdata\r\ntrailing 1 2 3\r\n";
    const std::vector<Ray> whole = Decode(data, {data.size()});
    ASSERT_EQ(whole.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(SameRay(whole[i], rays[i])) << i;

    // Every split position is tried, including 0 and the end, which give an empty piece.
    for (size_t cut = 0; cut <= data.size(); ++cut) {
        SCOPED_TRACE(cut);
        const auto split = Decode(data, {cut, data.size()});
        ASSERT_EQ(split.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i) EXPECT_TRUE(SameRay(split[i], whole[i])) << i;
    }
    std::vector<size_t> bytewise;
    // One byte per piece, so every line crosses piece boundaries.
    for (size_t i = 1; i <= data.size(); ++i) bytewise.push_back(i);
    EXPECT_EQ(Decode(data, bytewise).size(), whole.size());
}

namespace {
// All a decoder tells of a text fed in the given pieces.
struct Decoded {
    std::vector<Ray> rays;
    // firstBadLine is a zero-based line number, or -1 when no line was bad; blank lines are not
    // counted as bad.
    int64_t rayCount = 0, badLines = 0, firstBadLine = 0;
    bool endMarker = false;
};
// Pieces are fed directly from data, not from exact buffers. The tests use parallelBytes 0 as the
// single-thread reference.
Decoded DecodeAll(const std::string& data, const std::vector<size_t>& cuts, size_t parallelBytes) {
    Decoded out;
    CLightToolsDecoder decoder([&](const Ray* r, size_t n, int64_t first) {
        EXPECT_EQ(first, int64_t(out.rays.size()));
        out.rays.insert(out.rays.end(), r, r + n);
        return true;
    });
    decoder.SetParallelBytes(parallelBytes);
    size_t at = 0;
    for (size_t cut : cuts) {
        if (!decoder.Feed(data.data() + at, cut - at)) break;
        at = cut;
    }
    decoder.Finish();
    out.rayCount = decoder.RayCount();
    out.badLines = decoder.BadLineCount();
    out.firstBadLine = decoder.FirstBadLine();
    out.endMarker = decoder.SawEndMarker();
    return out;
}
}  // namespace

// The whole lines of a large piece are parsed in runs on helper threads:
// rays, their order, the count and line number of the lines that are no
// rays, and the end marker are those of one thread reading line by line,
// wherever in the runs these lines fall.
TEST(LightToolsDecoder, RunsOfLinesParsedOnHelperThreadsGiveWhatOneThreadGives) {
    const auto rays = NumberedRays(5000);
    auto text = [&](size_t from, size_t to) {
        return RaysAsText(std::vector<Ray>(rays.begin() + from, rays.begin() + to));
    };
    struct Case {
        const char* name;
        std::string data;
        size_t rays;
        int64_t badLines, firstBadLine;
    };
    const Case cases[] = {
        {"clean", text(0, 5000), 5000, 0, -1},
        {"no ray lines far in, blank lines and an eighth column",
         text(0, 3000) + "x y z\r\n\r\n   \r\n" + text(3000, 4000) + "1 2 3 4 5 6\r\n1 2 3 4 5 6 7 550\r\n" +
             text(4000, 5000),
         5001, 2, 3000},
        {"the first no ray line early, more late",
         "words\r\n" + text(0, 4990) + "1.2.3 1 1 1 1 1 1\n" + text(4990, 5000), 5000, 2, 0},
        {"end marker midway, lines after it unread",
         text(0, 2500) + "  Lt_EndOfData\r\n" + "garbage\r\n" + text(2500, 5000), 2500, 0, -1},
        {"last line without line end", text(0, 5000) + "1 2 3 4 5 6 7", 5001, 0, -1},
        {"last line cut off", text(0, 5000) + "1 2 3", 5000, 1, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<size_t> small;
        // The reference is fed in 4093-byte pieces, a size that makes cuts fall inside lines.
        for (size_t at = 4093; at < c.data.size(); at += 4093) small.push_back(at);
        small.push_back(c.data.size());
        const Decoded one = DecodeAll(c.data, small, 0);
        EXPECT_EQ(one.rays.size(), c.rays);
        EXPECT_EQ(one.badLines, c.badLines);
        EXPECT_EQ(one.firstBadLine, c.firstBadLine);
        // An uneven cut near a third of the text splits some run of lines.
        const size_t odd = c.data.size() / 3 + 7;
        for (const auto& cuts : {std::vector<size_t>{c.data.size()}, std::vector<size_t>{odd, c.data.size()}}) {
            // Two parallel thresholds are tried, a tiny one and a large one.
            for (size_t parallelBytes : {size_t(1), size_t(50000)}) {
                SCOPED_TRACE(testing::Message() << cuts.size() << " pieces, runs from " << parallelBytes << " bytes");
                const Decoded many = DecodeAll(c.data, cuts, parallelBytes);
                ASSERT_EQ(many.rays.size(), one.rays.size());
                // The rays must be byte-identical, not just equal in count.
                EXPECT_EQ(std::memcmp(many.rays.data(), one.rays.data(), one.rays.size() * sizeof(Ray)), 0);
                EXPECT_EQ(many.rayCount, one.rayCount);
                EXPECT_EQ(many.badLines, one.badLines);
                EXPECT_EQ(many.firstBadLine, one.firstBadLine);
                EXPECT_EQ(many.endMarker, one.endMarker);
            }
        }
    }
}

TEST(LightToolsDecoder, LinesStayInStepAndTheLastLineCountsOnlyWhenWhole) {
    struct Case {
        const char* name;
        std::string data;
        std::vector<float> fluxes;
    };
    // The cases show that short, blank and text-only lines give no ray. A last line counts only
    // when it holds seven numbers, and an end marker is honoured without a line end.
    const Case cases[] = {
        {"short line is no ray", "1 2 3\r\n1 2 3 4 5 6 7\r\n", {7.0f}},
        {"blank and text-only lines are no rays", "\r\n  \r\n# note\r\n1 2 3 4 5 6 7\r\n", {7.0f}},
        {"final line without line end but whole", "1 2 3 4 5 6 7\r\n1 2 3 4 5 6 8", {7.0f, 8.0f}},
        {"final line cut off", "1 2 3 4 5 6 7\r\n1 2 3 4", {7.0f}},
        {"end marker without line end", "1 2 3 4 5 6 7\r\nlt_endofdata", {7.0f}},
        {"nothing after the marker", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rays = Decode(c.data, {c.data.size()});
        std::vector<float> fluxes;
        for (const Ray& r : rays) fluxes.push_back(r.flux);
        EXPECT_EQ(fluxes, c.fluxes);
    }
}

TEST(LightToolsDecoder, ShortLinesNeverOverflowABatchAndLongLinesAreBounded) {
    // 14-byte lines: one text chunk holds far more lines than a batch.
    std::string data;
    // One and a half chunks' worth of 14-byte lines, so batches must be split by count, not by
    // text size.
    const int lines = RecordsPerChunk + RecordsPerChunk / 2;
    data.reserve(size_t(lines) * 14);
    for (int i = 0; i < lines; ++i) data += "1 2 3 4 5 6 7\n";
    std::vector<size_t> sizes;
    int64_t total = 0;
    CLightToolsDecoder decoder([&](const Ray*, size_t n, int64_t first) {
        EXPECT_EQ(first, total);
        sizes.push_back(n);
        total += int64_t(n);
        return true;
    });
    decoder.Feed(data.data(), data.size());
    decoder.Finish();
    EXPECT_EQ(total, lines);
    // No batch may exceed RecordsPerChunk rays.
    for (size_t n : sizes) EXPECT_LE(n, size_t(RecordsPerChunk));

    // A line far longer than the carry limit, cut between pieces: it keeps
    // its start and the next line is read in step.
    const std::string longLine = "1 2 3 4 5 6 9" + std::string(3 * CLightToolsDecoder::MaxCarriedLineBytes, ' ') + "\n";
    const std::string text = longLine + "1 2 3 4 5 6 7\n";
    const auto rays = Decode(text, {5, 70000, 140000, text.size()});
    ASSERT_EQ(rays.size(), 2u);
    EXPECT_EQ(rays[0].flux, 9.0f);
    EXPECT_EQ(rays[1].flux, 7.0f);
}

TEST(LightToolsFiles, RealExportsAreReadLineByLine) {
    struct Case {
        const char* file;
        int64_t rays;
        double sum;
        Ray first;
    };
    const Case cases[] = {
        {"tm25_Cyl10k.1.ray", 10000, 10000.0,
         Ray{-5.912486f, 7.240707e-16f, 1.935107f, -0.5f, 6.123234e-17f, -0.8660254f, 0.9998736f}},
        {"tm25_ThreeRays_Wavelength.1.txt", 3, 0.009319804,
         Ray{-0.6668399f, -0.3333333f, 0.0001f, -0.8660254f, 1.060575e-16f, 0.5f, 0.003106601f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RayFileLayout layout;
        ASSERT_TRUE(ReadRayFileLayout(kRays + c.file, RayFileLightTools, layout));
        // A LightTools header gives no ray count, shown as -1, and no flux.
        EXPECT_EQ(layout.rayCount, -1);
        EXPECT_FALSE(layout.hasHeaderFlux);
        const StreamedRays read = StreamAll(layout, kRays + c.file);
        EXPECT_EQ(read.result, StreamResult::Complete);
        ASSERT_EQ(int64_t(read.rays.size()), c.rays);
        // The tolerance is relative: one millionth of the expected sum.
        EXPECT_NEAR(read.fluxSum, c.sum, c.sum * 1e-6);
        EXPECT_TRUE(SameRay(read.rays[0], c.first));
    }
    // Every ray of the large file is a unit direction inside the cylinder.
    RayFileLayout layout;
    ASSERT_TRUE(ReadRayFileLayout(kRays + "tm25_Cyl10k.1.ray", RayFileLightTools, layout));
    const StreamedRays read = StreamAll(layout, kRays + "tm25_Cyl10k.1.ray");
    for (const Ray& r : read.rays) {
        // Each direction has unit length within 2e-7.
        ASSERT_LE(std::abs(std::sqrt(double(r.l) * r.l + double(r.m) * r.m + double(r.n) * r.n) - 1.0), 2e-7);
        // Each point lies within radius 10 and strictly between the z limits.
        ASSERT_LE(std::hypot(r.x, r.y), 10.0f + 1e-4f);
        ASSERT_GT(r.z, 0.03f);
        ASSERT_LT(r.z, 19.98f);
    }
}

TEST(LightToolsFiles, LineOffsetsAndRangesAgreeWithTheStream) {
    TempDir dir;
    const auto rays = NumberedRays(5);
    const std::string head = FormatLightToolsHeader("x", "1.0000e+00");
    const std::string body = RaysAsText({rays[0], rays[1]}) + "\r\n" + RaysAsText({rays[2], rays[3], rays[4]});
    WriteBytes(dir.File("r.txt"), head + body + "LT_ENDOFDATA\r\n");
    const std::string path = dir.File("r.txt");

    // Offsets count from the first data byte, so ray 0 is at 0 despite the header.
    EXPECT_EQ(FindLineOffset(path, 0), 0);
    const size_t lineBytes = body.find('\n') + 1;
    EXPECT_EQ(FindLineOffset(path, 1), int64_t(lineBytes));
    // The blank line is no ray: ray 2 starts after it.
    EXPECT_EQ(FindLineOffset(path, 2), int64_t(2 * lineBytes + 2));
    // 14 is the length of "LT_ENDOFDATA\r\n".
    EXPECT_EQ(FindLineOffset(path, 5), int64_t(body.size() + 14));  // fewer rays: the data length
    EXPECT_EQ(FindLineOffset(dir.File("missing.txt"), 3), -1);

    RayFileLayout layout;
    ASSERT_TRUE(ReadRayFileLayout(path, RayFileLightTools, layout));
    // The data starts right after the header that FormatLightToolsHeader wrote.
    EXPECT_EQ(layout.dataOffset, int64_t(head.size()));
    // Streaming from any start ray gives the rays from there on in one batch. Starting at 5, past
    // the last ray, gives none.
    for (int64_t first = 0; first <= 5; ++first) {
        SCOPED_TRACE(first);
        const StreamedRays read = StreamAll(layout, path, first);
        EXPECT_EQ(read.result, StreamResult::Complete);
        ASSERT_EQ(int64_t(read.rays.size()), 5 - first);
        if (first < 5) {
            EXPECT_EQ(read.batchStarts, std::vector<int64_t>{first});
            EXPECT_TRUE(SameRay(read.rays[0], rays[size_t(first)]));
        }
    }

    // Without a start marker there is nothing to read.
    WriteBytes(dir.File("none.txt"), "1 2 3 4 5 6 7\r\n");
    ASSERT_TRUE(ReadRayFileLayout(dir.File("none.txt"), RayFileLightTools, layout));
    EXPECT_TRUE(StreamAll(layout, dir.File("none.txt")).rays.empty());
}

TEST(LightToolsFiles, SkipLeavesTheFileAtTheFirstDataByte) {
    TempDir dir;
    // Text after the marker on its own line is skipped with it.
    const std::string head = "# x\r\nlt_startofdata extra\r\n";
    WriteBytes(dir.File("a.txt"), head + "1 2 3 4 5 6 7\r\n");
    CInputFile file(dir.File("a.txt"));
    ASSERT_TRUE(SkipToLightToolsData(file));
    EXPECT_EQ(file.Tell(), int64_t(head.size()));

    // A marker beyond the first read block is still found.
    const std::string longHead = std::string(200000, '#') + "\nLT_STARTOFDATA\r\n";
    WriteBytes(dir.File("b.txt"), longHead + "1 2 3 4 5 6 7\r\n");
    CInputFile far(dir.File("b.txt"));
    ASSERT_TRUE(SkipToLightToolsData(far));
    EXPECT_EQ(far.Tell(), int64_t(longHead.size()));

    WriteBytes(dir.File("c.txt"), "no marker\r\n");
    CInputFile none(dir.File("c.txt"));
    EXPECT_FALSE(SkipToLightToolsData(none));
}
