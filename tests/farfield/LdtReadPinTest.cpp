// The far field read from every real EULUMDAT file and the solid built from
// it, pinned to the bit: the reader and the solid builder are tuned for
// speed, and a faster parse or mesh that changes a single value (a rounding,
// an order of additions) must show here. The digests were taken from the
// straightforward reader and builder these replaced.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "core/WorkerPool.h"
#include "farfield/Eulumdat.h"
#include "farfield/PhotometricSolid.h"
#include "farfield/LdtFixtures.h"

namespace {
std::string ReadShared(const std::string& name) {
    std::ifstream in(std::string(LS_SHARED_DATA_DIR) + "/ldt/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// FNV-1a over the bytes of everything fed to it.
class Digest {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001b3ull;
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    template <class T>
    void Array(const std::vector<T>& v) {
        Value(v.size());
        Bytes(v.data(), v.size() * sizeof(T));
    }
    void Text(const std::string& s) {
        Value(s.size());
        Bytes(s.data(), s.size());
    }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ull;
};

uint64_t RecordDigest(const LdtReadResult& read) {
    const TLdtInfo& r = *read.record;
    Digest d;
    for (const std::string* s :
         {&r.company, &r.reportNumber, &r.luminaireName, &r.luminaireNumber, &r.name, &r.dateAndUser})
        d.Text(*s);
    for (int32_t v : {r.Ityp, r.Isym, r.Mc, r.Ng, r.length, r.width, r.height, r.areaLength, r.areaWidth}) d.Value(v);
    for (int32_t v : r.areaHeights) d.Value(v);
    for (float v : {r.Dc, r.Dg, r.DFF, r.LORL, r.conversionFactor, r.tilt}) d.Value(v);
    for (float v : r.directRatios) d.Value(v);
    for (const LampSet& set : r.lampSets) {
        for (int32_t v : {set.lampCount, set.colourTemperature, set.colourRendering, set.wattage}) d.Value(v);
        d.Value(set.flux);
        for (const std::string* s :
             {&set.lampType, &set.colourTemperatureText, &set.colourRenderingText, &set.wattageText})
            d.Text(*s);
    }
    d.Array(r.cAngles);
    d.Array(r.gammaAngles);
    d.Array(r.intensities);
    d.Value(read.resampled);
    d.Value(read.fileLorl);
    d.Value(read.integratedLor);
    d.Value(read.lorlCorrected);
    for (const std::string& w : read.warnings) d.Text(w);
    return d.value();
}

// The solid with the flux the document computes at load.
uint64_t SolidDigest(const PhotometricSolid& solid, const PhotometricSolid& compared, float flux,
                     const std::vector<float>& rowFlux) {
    Digest d;
    d.Array(compared.vertices);
    d.Value(flux);
    d.Array(rowFlux);
    d.Array(solid.vertices);
    d.Array(solid.normals);
    d.Array(solid.triangles);
    return d.value();
}

struct Pinned {
    const char* name;
    uint64_t record, solid;
};

const Pinned kPinned[] = {
    {"pyldt_sample1.ldt", 0xa934b9015e6f9546ull, 0x4d4933491cde786dull},
    {"pyldt_sample2.ldt", 0x0786c38e2e7dc638ull, 0x84a20fcd8a0d5b56ull},
    {"pyldt_sample3.ldt", 0xafa810d21c7c3296ull, 0x5dcf6e118c182a62ull},
    {"pyldt_sample4.ldt", 0xa856a90108cf4b13ull, 0x789a887f2e5d24c0ull},
    {"pyldt_sample5.ldt", 0x128430a4df75024dull, 0x3d6f023ec91dd41cull},
    {"pyldt_sample6.ldt", 0x2a5f4d89938785d1ull, 0xdf29b5227b48dfe7ull},
    {"pyldt_sample7.ldt", 0x29cb72cae5b6f6a0ull, 0x6e4e907d9f5a99b3ull},
    {"pyldt_sample8.ldt", 0x7b3443f48cd60291ull, 0x047bca640c6d40a3ull},
    {"pyldt_sample9.ldt", 0x5ae8ebee41b034f6ull, 0x6a5e1961793cdc7dull},
    {"pyldt_sample10.ldt", 0x95a2dd263c8faf6full, 0x0827dff71677cefaull},
    {"pv_multiple_lamp_sets.ldt", 0xd17bfe2b619f40cbull, 0x25bc4041e5874c06ull},
    {"pv_symmetry_to_c90c270.ldt", 0x1496fae80d594d3dull, 0x50a74745a5063ef2ull},
    {"pv_symmetry_to_c0c180.ldt", 0x04d0d6f379f69121ull, 0x26e8b299b6c14d04ull},
    {"pv_symmetry_to_c0c90c180c270.ldt", 0x717dab13fb3c82c3ull, 0x09c060ddc45f65ffull},
    {"pv_no_symmetry.ldt", 0x62c9e3bcaa43b253ull, 0xa5b6760d8162e2f8ull},
    {"pv_dummy.ldt", 0xbf7b58be375d224dull, 0x25bc4041e5874c06ull},
    {"lidrs_example.ldt", 0xff90980001659536ull, 0xc9c149edcb8fdb82ull},
};
}  // namespace

TEST(LdtReadPin, RealFilesReadAndBuildTheSameBits) {
    for (const Pinned& file : kPinned) {
        SCOPED_TRACE(file.name);
        const std::string bytes = ReadShared(file.name);
        ASSERT_FALSE(bytes.empty());
        const LdtReadResult read = ReadEulumdat(bytes);
        ASSERT_TRUE(read.record) << read.error;
        const PhotometricSolid solid = BuildPhotometricSolid(*read.record, false);
        const PhotometricSolid compared = BuildPhotometricSolid(*read.record, true);
        TLdtInfo record = *read.record;
        const float flux = record.ComputeFlux();
        EXPECT_EQ(RecordDigest(read), file.record);
        EXPECT_EQ(SolidDigest(solid, compared, flux, record.rowFlux), file.solid);
    }
}

// Every spelling a value line may take, read as a whole line holding one
// number and nothing else (blanks around it allowed, a decimal comma read as
// a point); anything else refuses the file naming the line.
TEST(LdtReadPin, ValueLineSpellings) {
    struct Case {
        const char* line;
        float value;  // as the table holds it (negative values read as 0); NaN: refused
    };
    const float refused = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"42", 42},
        {"0.1", 0.1f},
        {".5", 0.5f},
        {"5.", 5},
        {"1e1", 10},
        {"1E-1", 0.1f},
        {"1e+1", 10},
        {"1.e1", 10},
        {".5e1", 5},
        {"-.5e1", 0},
        {"+3", 3},
        {"12,5", 12.5f},
        {"12,5e1", 125},
        {",5", 0.5f},
        {"1,", 1},
        {" 7 ", 7},
        {"\t7\t", 7},
        {"\f9\v", 9},
        {"007.50", 7.5f},
        {"3.4e38", 3.4e38f},
        {"123456789.123456789", 123456789.123456789f},
        {"0.30000000000000004", 0.3f},
        {"1e", refused},
        {"1e+", refused},
        {"1.2.3", refused},
        {"7 8", refused},
        {"1e5x", refused},
        {"inf", refused},
        {"nan", refused},
        {"-", refused},
        {".", refused},
        {",", refused},
        {"--1", refused},
        {"+-1", refused},
        {"0x10", refused},
        {"1e400", refused},
        {"4e38", refused},
        {"", refused},
        {"   ", refused},
        {"1;", refused},
        {"1\x01", refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.line + "\"");
        for (const char* eol : {"\r\n", "\n", "\r"}) {
            LdtFixture f;
            f.eol = eol;
            f.values.assign(12, "100");
            f.values[1] = c.line;  // plane 0 at gamma 90: no pole, no floor for these values
            const LdtReadResult read = ReadEulumdat(f.Bytes());
            if (std::isnan(c.value)) {
                EXPECT_FALSE(read.record);
                EXPECT_EQ(read.error, "Number expected [line 51].\n");
                continue;
            }
            ASSERT_TRUE(read.record) << read.error;
            EXPECT_EQ(read.record->Intensity(0, 1), c.value);
        }
    }
}

namespace {
// A table of 360 planes of 181 values, every degree, no values yet.
LdtFixture FineGrid() {
    LdtFixture f;
    f.mc = "360", f.dc = "1", f.ng = "181", f.dg = "1";
    f.cAngles.clear();
    for (int c = 0; c < 360; ++c) f.cAngles.push_back(std::to_string(c));
    f.gammas.clear();
    for (int g = 0; g <= 180; ++g) f.gammas.push_back(std::to_string(g));
    return f;
}
}  // namespace

// Value lines are read to the nearest double, then to float: plain decimals
// take a short road of their own, so every length of digits around its
// limits (2^53, 19 digits) must give the bits std::from_chars gives.
TEST(LdtReadPin, DecimalsReadAsTheNearestDouble) {
    std::vector<std::string> numbers = {
        "9007199254740992",
        "9007199254740993",
        "9007199254740991.5",
        "900719925474099.3",
        "0.9007199254740993",
        "1.0000000000000002",
        "4503599627370497.5",
        "999999999999999999",
        "1152921504606846976",
        "12345678901234567890",
        "0.1",
        "0.7",
        "1234567.891",
        "0.0000000000000000001",
        "100.0000000000000000001",
        "-0",
        "-0.0",
        "0000000000000000000000000000042.5",
    };
    std::mt19937_64 rng(7);
    auto digits = [&](size_t count) {
        std::string out;
        for (size_t i = 0; i < count; ++i) out += char('0' + rng() % 10);
        return out;
    };
    // Halfway between two floats, written to 11 to 17 digits: a double one
    // step off turns the float the other way.
    while (numbers.size() < 30000) {
        const float low = std::uniform_real_distribution<float>(0.01f, 1000.0f)(rng);
        const double half = (double(low) + double(std::nextafter(low, 2000.0f))) / 2;
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", int(8 + rng() % 7), half);
        numbers.push_back(text);
    }
    while (numbers.size() < 360 * 179) {
        std::string number = (rng() % 10 == 0 ? "-" : "") + digits(rng() % 11);
        if (rng() % 4 != 0) number += "." + digits(rng() % 13);
        if (number.find_first_of("0123456789") == std::string::npos) number += "5";
        numbers.push_back(number);
    }
    LdtFixture f = FineGrid();
    // Rows 1 to 179 of each plane; the poles are averaged, so they hold 1.
    for (int c = 0, next = 0; c < 360; ++c)
        for (int g = 0; g <= 180; ++g) f.values.push_back(g == 0 || g == 180 ? "1" : numbers[size_t(next++)]);
    CWorkerPool pool(3);
    for (CWorkerPool* helpers : {static_cast<CWorkerPool*>(nullptr), &pool}) {
        const LdtReadResult read = ReadEulumdat(f.Bytes(), nullptr, helpers);
        ASSERT_TRUE(read.record) << read.error;
        for (int c = 0, next = 0; c < 360; ++c)
            for (int g = 1; g < 180; ++g) {
                const std::string& number = numbers[size_t(next++)];
                double nearest = 0;
                std::from_chars(number.data(), number.data() + number.size(), nearest);
                const float value = float(nearest) < 0.005f ? 0.0f : float(nearest);
                const float read_value = read.record->Intensity(c, g);
                ASSERT_EQ(std::memcmp(&read_value, &value, sizeof value), 0) << number;
            }
    }
}

// A fine grid built by several threads: dark planes and rows (vertices that
// coincide at the origin, triangles dropped in the middle of the grid) and
// flat patches; the digest is the one the single-threaded builder gave.
TEST(LdtReadPin, FineGridSolidBuiltInPiecesIsTheSame) {
    TLdtInfo info;
    info.Mc = 720, info.Ng = 181, info.Dc = 0.5f, info.Dg = 1;
    FillEvenAngles(info.cAngles, 720, 0.5);
    FillEvenAngles(info.gammaAngles, 181, 1);
    info.intensities.resize(720 * 181);
    for (int32_t c = 0; c < 720; ++c)
        for (int32_t g = 0; g < 181; ++g) {
            float value = float(100 + 50 * std::sin(c * 0.05) * std::cos(g * 0.03) + (c * 7 + g * 13) % 17);
            if ((c >= 100 && c < 130) || (g >= 60 && g < 64)) value = 0;  // dark
            if (c >= 400 && c < 420 && g >= 20 && g < 40) value = 250;    // flat
            info.intensities[size_t(c) * 181 + size_t(g)] = value;
        }
    const PhotometricSolid solid = BuildPhotometricSolid(info, false);
    const PhotometricSolid compared = BuildPhotometricSolid(info, true);
    const float flux = info.ComputeFlux();
    EXPECT_EQ(SolidDigest(solid, compared, flux, info.rowFlux), 12572878069921473824ull);
}

namespace {
// A fine grid (360 x 181, no symmetry) whose value lines take every accepted
// spelling and end in CR LF, LF and a lone CR in turn.
std::vector<std::string> FineGridLines() {
    LdtFixture f = FineGrid();
    const char* spellings[] = {"12,5", " 7 ", "1e1", "-3", "+3", "\t0.25", "100", "42.125", ".5", "5."};
    for (int i = 0; i < 360 * 181; ++i)
        f.values.push_back(i % 7 == 0 ? spellings[(i / 7) % 10]
                                      : std::to_string(100 + i % 301) + "." + std::to_string(i % 10));
    return f.Lines();
}

std::string JoinLines(const std::vector<std::string>& lines, size_t eolShift) {
    const char* eols[] = {"\r\n", "\n", "\r"};
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += lines[i] + eols[(i + eolShift) % 3];
    return out;
}
}  // namespace

// The value lines of a large table are read in pieces on helpers: the same
// record to the bit, and the same refusal naming the same line wherever the
// first bad or missing line lies (piece boundaries fall anywhere in a line
// and between a carriage return and its line feed as the line ends shift).
TEST(LdtReadPin, ValueLinesReadInPiecesAsLineByLine) {
    CWorkerPool pool(3);
    {
        const std::string bytes = ReadShared("pyldt_sample7.ldt");
        const LdtReadResult read = ReadEulumdat(bytes, nullptr, &pool);
        ASSERT_TRUE(read.record) << read.error;
        EXPECT_EQ(RecordDigest(read), kPinned[6].record);
    }
    const std::vector<std::string> lines = FineGridLines();
    const size_t firstValueLine = lines.size() - 360 * 181;  // 0-based
    for (size_t shift = 0; shift < 3; ++shift) {
        SCOPED_TRACE(shift);
        const std::string bytes = JoinLines(lines, shift);
        const LdtReadResult alone = ReadEulumdat(bytes);
        const LdtReadResult pieces = ReadEulumdat(bytes, nullptr, &pool);
        ASSERT_TRUE(alone.record) << alone.error;
        ASSERT_TRUE(pieces.record) << pieces.error;
        EXPECT_EQ(RecordDigest(pieces), RecordDigest(alone));
        // Lines after the table are never read.
        EXPECT_TRUE(ReadEulumdat(bytes + "junk\r\n", nullptr, &pool).record);
    }
    for (size_t bad = firstValueLine; bad < lines.size(); bad += 4099) {
        for (size_t at : {bad, lines.size() - 1}) {
            SCOPED_TRACE(at);
            std::vector<std::string> broken = lines;
            broken[at] = "1;";
            const std::string bytes = JoinLines(broken, at % 3);
            const std::string expected = "Number expected [line " + std::to_string(at + 1) + "].\n";
            EXPECT_EQ(ReadEulumdat(bytes).error, expected);
            EXPECT_EQ(ReadEulumdat(bytes, nullptr, &pool).error, expected);
        }
    }
    // Cut short: the line count is named, as when read line by line.
    std::string cut = JoinLines(lines, 0);
    cut.resize(cut.size() * 2 / 3);
    const LdtReadResult alone = ReadEulumdat(cut);
    EXPECT_FALSE(alone.record);
    EXPECT_NE(alone.error.find("lines in file, but they must be"), std::string::npos);
    EXPECT_EQ(ReadEulumdat(cut, nullptr, &pool).error, alone.error);
}
