// The night's loop with a program made here and a clock that only moves when the night waits:
// the stimuli in their order, a sample at the end of every cycle, and the verdict.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/night/NightRun.h"

namespace {

// Three stimuli a cycle; holds `base` bytes and objects, plus what it leaks per stimulus.
class AStandIn : public ANightSubject {
public:
    double bytesPerStimulus = 0.0;
    double objectsPerCycle = 0.0;
    long goneAfterSamples = -1; // reads nothing from then on
    bool objectsUnread = false; // its objects cannot be read at all
    bool memoryJudged = true;
    std::vector<size_t> applied;
    long samples = 0;

    std::vector<ANightResource> Resources() const override {
        return {{"memory", gkBytes, memoryJudged}, {"objects", gkObjects}};
    }
    std::vector<std::string> Stimuli() const override { return {"resize", "expose", "unmap+map"}; }
    bool Stimulate(size_t index) override {
        applied.push_back(index);
        bytes += bytesPerStimulus;
        objects += index == 0 ? objectsPerCycle : 0.0;
        return true;
    }
    std::vector<double> Sample() override {
        if (goneAfterSamples >= 0 && samples >= goneAfterSamples) {
            return {};
        }
        ++samples;
        return {bytes, objectsUnread ? NOT_SAMPLED : objects};
    }

private:
    double bytes = 8e6;
    double objects = 12.0;
};

struct ANightOutcome {
    int status = -1;
    std::string output;
};

ANightOutcome RunOver(AStandIn& subject, double seconds,
                      const std::vector<std::string>& expectGrowing = {}) {
    double now = 0.0;
    const ANightClock clock{[&now] { return now; }, [&now](double s) { now += s; }};
    ANightPlan plan;
    plan.seconds = seconds;
    plan.stepSeconds = 0.5;
    plan.rule = {15.0, 60.0};
    plan.expectGrowing = expectGrowing;
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    ANightOutcome outcome;
    outcome.status = RunNight(subject, plan, clock, out);
    std::fclose(out);
    outcome.output.assign(text, size);
    std::free(text);
    return outcome;
}

// The first line of `text` that starts with `start`.
std::string LineOf(const std::string& text, const std::string& start) {
    const size_t found = text.find("\n" + start);
    if (found == std::string::npos) {
        return {};
    }
    return text.substr(found + 1, text.find('\n', found + 1) - found - 1);
}

} // namespace

TEST(NightRun, StimulatesInTurnAndSamplesAtTheEndOfEveryCycle) {
    AStandIn subject;
    const ANightOutcome outcome = RunOver(subject, 60.0);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    // Three stimuli and a sample take four half-second slots: 2 s a cycle, 30 in a minute.
    EXPECT_EQ(subject.samples, 30);
    ASSERT_EQ(subject.applied.size(), 90u);
    for (size_t i = 0; i < subject.applied.size(); ++i) {
        ASSERT_EQ(subject.applied[i], i % 3) << "stimulus " << i;
    }
    EXPECT_NE(outcome.output.find("night: flat"), std::string::npos) << outcome.output;
}

TEST(NightRun, FailsWhenAResourceGrowsOrTheProgramGoes) {
    const struct {
        const char* what;
        double bytesPerStimulus;
        double objectsPerCycle;
        long goneAfterSamples;
        const char* line; // the start of the line that says it
        const char* says;
    } cases[] = {
        {"a kilobyte a stimulus", 1024.0, 0.0, -1, "memory ", "GROWS"},
        {"an object a cycle", 0.0, 1.0, -1, "objects ", "GROWS"},
        {"the program gone after ten samples", 0.0, 0.0, 10, "night failed", "program is gone"},
        {"the program gone before the warm-up's end", 0.0, 0.0, 3, "memory ", "TOO FEW SAMPLES"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AStandIn subject;
        subject.bytesPerStimulus = c.bytesPerStimulus;
        subject.objectsPerCycle = c.objectsPerCycle;
        subject.goneAfterSamples = c.goneAfterSamples;
        const ANightOutcome outcome = RunOver(subject, 60.0);
        EXPECT_EQ(outcome.status, 1) << outcome.output;
        EXPECT_NE(LineOf(outcome.output, c.line).find(c.says), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find("night: NOT FLAT"), std::string::npos) << outcome.output;
    }
}

// The self-test of a night over a program that leaks on purpose passes when exactly the
// leaking resources are caught: a leak missed, or one seen where there is none, fails it.
TEST(NightRun, ASelfTestPassesWhenExactlyTheExpectedResourcesGrow) {
    const struct {
        const char* what;
        double objectsPerCycle;
        bool objectsUnread;
        std::vector<std::string> expected;
        int status;
        const char* says; // what the night says of it, when something
        bool memoryJudged = true;
    } cases[] = {
        {"the leaking objects expected", 1.0, false, {"objects"}, 0, "grows (as expected)"},
        {"a leak of memory expected, none there",
         1.0,
         false,
         {"objects", "memory"},
         1,
         "FLAT (a leak expected)"},
        {"the leak not expected", 1.0, false, {"memory"}, 1, "GROWS"},
        {"a leak expected from a flat program",
         0.0,
         false,
         {"objects"},
         1,
         "FLAT (a leak expected)"},
        {"a leak expected of what the night does not sample",
         1.0,
         false,
         {"objects", "handles"},
         1,
         "\"handles\" is expected, but the night does not sample it"},
        {"a leak expected of what the night never read",
         1.0,
         true,
         {"objects"},
         1,
         "\"objects\" is expected, but the night never read it"},
        {"a leak expected of what the night only shows",
         1.0,
         false,
         {"objects", "memory"},
         1,
         "\"memory\" is expected, but the night does not judge it",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AStandIn subject;
        subject.objectsPerCycle = c.objectsPerCycle;
        subject.objectsUnread = c.objectsUnread;
        subject.memoryJudged = c.memoryJudged;
        const ANightOutcome outcome = RunOver(subject, 60.0, c.expected);
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        EXPECT_NE(outcome.output.find(c.says), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find(c.status == 0 ? "night: exactly the expected leaks found"
                                                    : "night: NOT THE EXPECTED LEAKS"),
                  std::string::npos)
            << outcome.output;
    }
}

// A figure only shown may grow without failing the night; judged, the same growth fails it.
TEST(NightRun, GrowthOfAFigureOnlyShownFailsNothing) {
    for (const bool judged : {false, true}) {
        SCOPED_TRACE(judged ? "judged" : "shown only");
        AStandIn subject;
        subject.bytesPerStimulus = 1024.0;
        subject.memoryJudged = judged;
        const ANightOutcome outcome = RunOver(subject, 60.0);
        EXPECT_EQ(outcome.status, judged ? 1 : 0) << outcome.output;
        EXPECT_NE(LineOf(outcome.output, "memory ").find(judged ? "GROWS" : "(shown, not judged)"),
                  std::string::npos)
            << outcome.output;
    }
}

// A value not read is shown as such and left out of the verdict; a resource never read fails a
// night even when nothing is expected of it.
TEST(NightRun, ShowsValuesNotReadAndFailsWhenAResourceIsNeverRead) {
    AStandIn subject;
    subject.objectsUnread = true;
    const ANightOutcome outcome = RunOver(subject, 60.0);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(LineOf(outcome.output, "objects ").find("TOO FEW SAMPLES"), std::string::npos)
        << outcome.output;
    EXPECT_NE(LineOf(outcome.output, "memory ").find("flat"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("       -\n"), std::string::npos) << outcome.output;
}

TEST(NightPlan, ReadsTheNightsLengthAndLeavesTheRest) {
    ANightPlan plan;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(ParseNightPlan({"--seconds", "3600", "prog", "--csv", "out.csv", "--step", "0.25"},
                               plan, rest, error))
        << error;
    EXPECT_EQ(plan.seconds, 3600.0);
    EXPECT_EQ(plan.stepSeconds, 0.25);
    EXPECT_EQ(plan.csvPath, "out.csv");
    EXPECT_EQ(plan.rule.warmUpSeconds, 120.0) << "a quarter of the run, at most two minutes";
    EXPECT_EQ(rest, std::vector<std::string>{"prog"});

    ANightPlan minute;
    rest.clear();
    ASSERT_TRUE(ParseNightPlan(
        {"--seconds", "60", "--hour-seconds", "30", "--expect-growth", "resident,X PIXMAP"}, minute,
        rest, error));
    EXPECT_EQ(minute.rule.warmUpSeconds, 15.0);
    EXPECT_EQ(minute.rule.hourSeconds, 30.0);
    EXPECT_EQ(minute.expectGrowing, (std::vector<std::string>{"resident", "X PIXMAP"}));

    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--seconds"},
                                                {"--seconds", "x"},
                                                {"--warm-up", "-1"},
                                                {"--step", "0"},
                                                {"--hour-seconds", "0"}}) {
        ANightPlan p;
        error.clear();
        EXPECT_FALSE(ParseNightPlan(bad, p, rest, error)) << bad[0];
        EXPECT_FALSE(error.empty());
    }
}
