/*
 * Builds a small EULUMDAT text from string fields, so a test can set any single header line, angle
 * or value to any spelling, including a bad one. Lines() lays out the 26 header lines, the lamp
 * sets repeated lampSetCount times, ten direct ratios of 0.5, the C angles, the gamma angles and
 * the values. Bytes() joins those lines with eol.
 */
#pragma once
// Small EULUMDAT files made by the tests, line by line.
#include <string>
#include <vector>

struct LdtFixture {
    std::string ityp = "1", isym = "0", mc = "4", dc = "90", ng = "3", dg = "90", lampSetCount = "1";
    std::string lorl = "100", dff = "50";
    std::vector<std::string> lampSet = {"1", "LED", "1000", "3000", "80", "10"};
    std::vector<std::string> cAngles = {"0", "90", "180", "270"};
    std::vector<std::string> gammas = {"0", "90", "180"};
    // When empty, Lines() writes as many values as the symmetry flag says the file stores.
    std::vector<std::string> values;  // the stored planes; 100 each when empty
    std::string eol = "\r\n";
    bool finalEol = true;

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines = {"Maker", ityp,        isym,   mc,   dc,     ng,
                                          dg,      "R1",        "Lamp", "L1", "name", "2024-01-01 me",
                                          "100",   "50",        "20",   "90", "40",   "0",
                                          "0",     "0",         "0",    dff,  lorl,   "1",
                                          "0",     lampSetCount};
        // A count that does not parse reads as 0 and writes no lamp-set lines at all.
        const int sets = std::atoi(lampSetCount.c_str());
        for (int s = 0; s < sets; ++s) lines.insert(lines.end(), lampSet.begin(), lampSet.end());
        for (int i = 0; i < 10; ++i) lines.push_back("0.5");
        lines.insert(lines.end(), cAngles.begin(), cAngles.end());
        lines.insert(lines.end(), gammas.begin(), gammas.end());
        if (values.empty()) {
            // Empty gammas give n = 0, so no values are written whatever ng says.
            const int m = std::atoi(mc.c_str()), n = std::atoi(gammas.size() ? ng.c_str() : "0");
            const int sym = std::atoi(isym.c_str());
            // With mc = 4 and ng = 3: isym 0 stores 4 planes and 12 values, isym 1 stores 1 plane,
            // isym 2 or 3 store 4/2+1 = 3 planes, and isym 4 stores 4/4+1 = 2 planes.
            const int stored = sym == 1 ? 1 : sym == 2 || sym == 3 ? m / 2 + 1 : sym == 4 ? m / 4 + 1 : m;
            for (int i = 0; i < stored * n; ++i) lines.push_back("100");
        } else {
            lines.insert(lines.end(), values.begin(), values.end());
        }
        return lines;
    }

    std::string Bytes() const {
        std::string out;
        const std::vector<std::string> lines = Lines();
        for (size_t i = 0; i < lines.size(); ++i) {
            out += lines[i];
            // With finalEol false, the last line ends without any line end.
            if (finalEol || i + 1 < lines.size()) out += eol;
        }
        return out;
    }
};
