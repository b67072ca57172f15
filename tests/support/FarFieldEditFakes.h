#pragma once
// A recording host for far-field edits, installed for its lifetime: it logs
// what the edit shows, counts redraws and yields, runs a script at each
// yield (what the event loop would deliver meanwhile) and keeps a clock the
// test moves.
#include <functional>
#include <string>
#include <vector>

#include "farfield/FarFieldEdit.h"

class RecordingEditHost final : public IFarFieldEditHost {
public:
    RecordingEditHost() : previous_(SetFarFieldEditHost(this)) {}
    ~RecordingEditHost() override { SetFarFieldEditHost(previous_); }
    RecordingEditHost(const RecordingEditHost&) = delete;
    RecordingEditHost& operator=(const RecordingEditHost&) = delete;

    void SetOverlay(const std::string& text, bool showBar) override {
        overlays.push_back(text);
        overlayBars.push_back(showBar);
    }
    void SetOverlayProgress(double fraction) override { fractions.push_back(fraction); }
    void Render() override { ++renders; }
    void Yield() override {
        ++yields;
        if (onYield) onYield();
    }
    void UpdateToolsInfo() override { ++toolsUpdates; }
    // Every reading moves the clock on by `tick` seconds.
    double Now() override {
        const double now = clock;
        clock += tick;
        ++clockReadings;
        return now;
    }

    std::vector<std::string> overlays;
    std::vector<bool> overlayBars;
    std::vector<double> fractions;
    int renders = 0, yields = 0, toolsUpdates = 0, clockReadings = 0;
    double clock = 1000, tick = 0;
    std::function<void()> onYield;

private:
    IFarFieldEditHost* previous_;
};
