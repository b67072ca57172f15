#pragma once
// One far field: the luminous intensity over C-planes and gamma angles in
// cd/klm, with the descriptive header of an EULUMDAT file, its lamp sets and
// direct ratios. Far-field values are float32 and sums over the table run in
// single precision, so that every producer and consumer agrees to the bit.
#include <cstdint>
#include <string>
#include <vector>

// One EULUMDAT lamp set. Colour temperature, colour rendering and wattage
// are integers here (their leading integer in a file), but real files hold
// text in those lines ("nw", "Ra > 80", "17.6"): the line as read is kept
// beside the number and written back unless the number was changed.
struct LampSet {
    int32_t lampCount = 1;
    std::string lampType;
    float flux = 0;  // lm, of the whole set
    int32_t colourTemperature = 840;
    int32_t colourRendering = 80;
    int32_t wattage = 1;
    std::string colourTemperatureText, colourRenderingText, wattageText;
};

// The grid and the intensity table that every far field has.
class TBaseInfo {
public:
    virtual ~TBaseInfo() = default;
    // Recomputes the header values that follow from the table; nothing here.
    virtual void UpdateDerived() {}

    // Total flux of the table in lm per 1000 lm of lamp flux (a percentage of
    // the lamp flux is this over 10); rebuilds the row flux table.
    float ComputeFlux();
    // Flux of one gamma row.
    float ComputeRowFlux(int32_t row) const;
    // Mc = Ng = 0, every table empty.
    void FreeGrid();
    // An even grid in place of the old one: `planes` x `rows` intensities of
    // 0, the steps narrowed to float32 and the angles from 0 by dC and dG
    // (FillEvenAngles).
    void MakeEvenGrid(int32_t planes, int32_t rows, double dC, double dG);

    float Intensity(int32_t plane, int32_t row) const { return intensities[size_t(plane) * size_t(Ng) + size_t(row)]; }

    std::string name;  // line 11
    int32_t Isym = 0;  // 0 once read: the reader expands every symmetry
    float Dc = 0, Dg = 0;
    int32_t Mc = 0, Ng = 0;
    std::vector<float> cAngles;      // Mc, ascending
    std::vector<float> gammaAngles;  // Ng, ascending
    std::vector<float> intensities;  // Mc x Ng, plane-major: [c * Ng + g]
    std::vector<float> rowFlux;      // Ng once ComputeFlux ran
    float fluxPercentage = 100;
    // The gamma angles between which the table holds the data it was given
    // (a file's first and last gamma angle); rows outside are the zeros that
    // close a half-sphere table. A save leaves them out while they are zero:
    // their cells would add light the data never held. A new grid spans all.
    float dataGammaFirst = 0, dataGammaLast = 180;

protected:
    // Solid angle of a cone of half a gamma step.
    float PoleCap() const;
};

// The EULUMDAT header added to the grid.
class TLdtInfo : public TBaseInfo {
public:
    // Defaults; the dates are today's.
    TLdtInfo();
    // Total flux and DFF (line 22; 0 when the table carries no flux), LORL
    // (line 23) as the light the table holds (TableLight; kept for a table
    // without light), and the four luminous-area lines 18 to 21 as the
    // intensity spans of the planes C0, C90, C180 and C270 (a far field
    // computed from rays has no such heights).
    void UpdateDerived() override;

    std::string company;  // line 1
    int32_t Ityp = 3;
    std::string reportNumber, luminaireName, luminaireNumber, dateAndUser;  // lines 8, 9, 10, 12
    int32_t length = 0, width = 0, height = 0;                              // lines 13-15, mm
    int32_t areaLength = 0, areaWidth = 0;                                  // lines 16, 17
    int32_t areaHeights[4] = {0, 0, 0, 0};                                  // lines 18-21
    float DFF = 0, LORL = 100, conversionFactor = 1.0f, tilt = 0;           // lines 22-25
    std::vector<LampSet> lampSets;                                          // line 26 is their count
    float directRatios[10] = {};                                            // line 27
};

// `count` angles from 0 by `step`, each k x step in double narrowed once, so
// every producer of an even grid (the reader too) makes the same bits. A
// float32 running sum drifted: 1800 steps of 0.1 ended at 180.0018, and the
// saved file was refused for a gamma angle beyond 180.
void FillEvenAngles(std::vector<float>& angles, size_t count, double step);

// The flux percentage of a table whose flux is `flux` against `fluxAtLoad`:
// 100 x flux / fluxAtLoad, and 100 when the table carried no flux at load.
float FluxPercentage(float flux, float fluxAtLoad);

// "YYYY-MM-DD" of the local clock.
std::string TodayIso();
