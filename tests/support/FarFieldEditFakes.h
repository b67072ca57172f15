#pragma once
// A recording host for far-field edits, installed for its lifetime: it logs
// what the edit shows, counts redraws and yields, runs a script at each
// yield (what the event loop would deliver meanwhile) and keeps a clock the
// test moves.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "farfield/FarFieldEdit.h"
#include "farfield/FernInterface.h"
#include "farfield/VisiblePlanes.h"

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

// The five plane choices of a visible-planes window, without the window.
class RecordingPlaneChoices final : public IPlaneChoices {
public:
    explicit RecordingPlaneChoices(IFernInterface& document) : document_(document) { FillPlaneChoices(); }
    bool GetSelectedPlaneAngle(int n, double& angle) const override {
        if (n < 1 || n > 5) return false;
        const int selected = selections[size_t(n - 1)];
        return PlaneAngleOfText(selected < 0 ? std::string() : texts[size_t(selected)], angle);
    }
    void FillPlaneChoices() override {
        texts = PlanePairTexts(document_.GetCAngles(), document_.GetCPlaneCount());
        selections = DefaultPlaneSelections(texts);
        ++fills;
    }
    void RefillPlaneChoices() override {
        std::vector<std::string> chosen;
        for (int selected : selections) chosen.push_back(selected < 0 ? std::string() : texts[size_t(selected)]);
        texts = PlanePairTexts(document_.GetCAngles(), document_.GetCPlaneCount());
        selections = KeptPlaneSelections(texts, chosen);
        ++refills;
    }
    void ShowBesideParent(bool show) override { shown = show; }
    // The text chosen in choice n (1 to 5), empty for none.
    std::string Chosen(int n) const {
        const int selected = selections[size_t(n - 1)];
        return selected < 0 ? std::string() : texts[size_t(selected)];
    }

    std::vector<std::string> texts;
    std::vector<int> selections;
    int fills = 0, refills = 0;
    bool shown = false;

private:
    IFernInterface& document_;
};

// Installed for its lifetime; keeps the last window it made.
class RecordingPlaneChoicesFactory final : public IPlaneChoicesFactory {
public:
    RecordingPlaneChoicesFactory() : previous_(SetPlaneChoicesFactory(this)) {}
    ~RecordingPlaneChoicesFactory() override { SetPlaneChoicesFactory(previous_); }
    RecordingPlaneChoicesFactory(const RecordingPlaneChoicesFactory&) = delete;
    RecordingPlaneChoicesFactory& operator=(const RecordingPlaneChoicesFactory&) = delete;
    std::unique_ptr<IPlaneChoices> Create(IFernInterface& document) override {
        auto choices = std::make_unique<RecordingPlaneChoices>(document);
        last = choices.get();
        ++made;
        return choices;
    }
    RecordingPlaneChoices* last = nullptr;
    int made = 0;

private:
    IPlaneChoicesFactory* previous_;
};
