#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "farfield/FarFieldEdit.h"
#include "support/FarFieldEditFakes.h"

TEST(FarFieldEdit, OneEditAtATimeRefusesWhatTheEventLoopDelivers) {
    RecordingEditHost host;
    std::vector<std::string> log;
    EXPECT_FALSE(FarFieldEditRunning());
    {
        FarFieldEditGuard edit;
        ASSERT_TRUE(edit);
        EXPECT_TRUE(FarFieldEditRunning());
        // The edit's own call chain may go deeper (a command calling Rotate).
        {
            FarFieldEditGuard nested;
            EXPECT_TRUE(nested);
        }
        EXPECT_TRUE(FarFieldEditRunning());
        // A click handled while the edit yields is dropped, and stays dropped.
        host.onYield = [&] {
            FarFieldEditGuard click;
            log.push_back(click ? "ran" : "refused");
        };
        FarFieldEditYield();
        host.onYield = nullptr;
        EXPECT_EQ(log, std::vector<std::string>{"refused"});
        // Back from the yield, the edit goes on as before.
        FarFieldEditGuard after;
        EXPECT_TRUE(after);
    }
    EXPECT_FALSE(FarFieldEditRunning());
    EXPECT_EQ(log, std::vector<std::string>{"refused"});
    // Without an edit, a yield hands out guards as usual.
    host.onYield = [&] {
        FarFieldEditGuard click;
        log.push_back(click ? "ran" : "refused");
    };
    FarFieldEditYield();
    EXPECT_EQ(log.back(), "ran");
    EXPECT_EQ(host.yields, 2);
}

TEST(FarFieldEdit, WaitingActionsRunOnceTheLastGuardGoes) {
    RecordingEditHost host;
    int quits = 0;
    RunAfterFarFieldEdit([&] { ++quits; });
    EXPECT_EQ(quits, 1) << "no edit runs: at once";
    {
        FarFieldEditGuard edit;
        {
            FarFieldEditGuard nested;
            RunAfterFarFieldEdit([&] { ++quits; });
        }
        EXPECT_EQ(quits, 1) << "the outer edit still runs";
        edit.Release();
        EXPECT_EQ(quits, 2);
        EXPECT_FALSE(FarFieldEditRunning());
        edit.Release();  // harmless twice, and at the end of the scope
    }
    EXPECT_EQ(quits, 2);
}

TEST(FarFieldEdit, PacerYieldsByTheClockNeverPerStep) {
    RecordingEditHost host;
    // 1000 steps of 1 ms each: 1 s of work gives at most 20 yields.
    host.tick = 0.001;
    EditPacer pacer(host);
    int shown = 0;
    for (int i = 0; i < 1000; ++i) shown += pacer.Step(i / 1000.0) ? 1 : 0;
    EXPECT_EQ(shown, host.yields);
    EXPECT_EQ(host.renders, host.yields);
    EXPECT_EQ(host.fractions.size(), size_t(host.yields));
    EXPECT_GE(host.yields, 15);
    EXPECT_LE(host.yields, 20);
    // A frozen clock: the pass never stops to draw.
    host.tick = 0;
    const int before = host.yields;
    for (int i = 0; i < 1000; ++i) pacer.Step(0.5);
    EXPECT_EQ(host.yields, before);
}
