#include "tools/night/NightRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

bool ReadSeconds(const std::string& text, double& value) {
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !(number >= 0.0) || number > 1e7) {
        return false;
    }
    value = number;
    return true;
}

std::string Amount(double value, AGrowthKind kind) {
    char text[64];
    if (kind == gkBytes) {
        std::snprintf(text, sizeof text, "%+.1f KiB", value / 1024.0);
    } else {
        std::snprintf(text, sizeof text, "%+.2f", value);
    }
    return text;
}

} // namespace

bool ParseNightPlan(const std::vector<std::string>& arguments, ANightPlan& plan,
                    std::vector<std::string>& rest, std::string& error) {
    bool warmUpGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        double* target = name == "--seconds"        ? &plan.seconds
                         : name == "--hour-seconds" ? &plan.rule.hourSeconds
                         : name == "--warm-up"      ? &plan.rule.warmUpSeconds
                         : name == "--step"         ? &plan.stepSeconds
                                                    : nullptr;
        if (target == nullptr && name != "--csv" && name != "--expect-growth") {
            rest.push_back(name);
            continue;
        }
        if (i + 1 == arguments.size()) {
            error = name + " needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        if (name == "--csv") {
            plan.csvPath = value;
        } else if (name == "--expect-growth") {
            for (size_t from = 0; from <= value.size();) {
                const size_t comma = std::min(value.find(',', from), value.size());
                plan.expectGrowing.push_back(value.substr(from, comma - from));
                from = comma + 1;
            }
        } else if (!ReadSeconds(value, *target)) {
            error = name + " " + value + ": not a number of seconds";
            return false;
        }
        warmUpGiven = warmUpGiven || target == &plan.rule.warmUpSeconds;
    }
    if (plan.stepSeconds <= 0.0 || plan.rule.hourSeconds <= 0.0) {
        error = "--step and --hour-seconds must be more than 0";
        return false;
    }
    if (!warmUpGiven) {
        plan.rule.warmUpSeconds = std::min(plan.seconds / 4.0, 120.0);
    }
    return true;
}

bool ParseNightArguments(int argc, char** argv, const char* program, ANightPlan& plan,
                         std::vector<std::string>& rest) {
    std::string error;
    if (!ParseNightPlan(std::vector<std::string>(argv + 1, argv + argc), plan, rest, error)) {
        std::printf("%s: %s\n", program, error.c_str());
        return false;
    }
    return true;
}

ANightClock SleepingNightClock() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    return {[start] { return std::chrono::duration<double>(Clock::now() - start).count(); },
            [](double seconds) {
                std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            }};
}

int RunNight(ANightSubject& subject, const ANightPlan& plan, const ANightClock& clock,
             std::FILE* out) {
    const std::vector<ANightResource> resources = subject.Resources();
    const std::vector<std::string> stimuli = subject.Stimuli();
    // Room for every sample at once: a night that samples its own process must not see its own
    // records grow.
    const size_t expectedSamples =
        static_cast<size_t>(plan.seconds / (plan.stepSeconds * (stimuli.size() + 1.0))) + 2;
    std::vector<AResourceSeries> series;
    for (const ANightResource& r : resources) {
        series.push_back({r.name, r.kind, {}, {}});
        series.back().seconds.reserve(expectedSamples);
        series.back().values.reserve(expectedSamples);
    }
    std::FILE* csv = plan.csvPath.empty() ? nullptr : std::fopen(plan.csvPath.c_str(), "w");
    std::fprintf(out,
                 "night: %.0f s, warm-up %.0f s, a simulated hour is %.0f s; stimuli every "
                 "%.2f s:",
                 plan.seconds, plan.rule.warmUpSeconds, plan.rule.hourSeconds, plan.stepSeconds);
    for (const std::string& s : stimuli) {
        std::fprintf(out, " %s;", s.c_str());
    }
    std::fprintf(out, "\n%9s %7s", "seconds", "cycles");
    if (csv != nullptr) {
        std::fprintf(csv, "seconds,cycles");
    }
    for (const ANightResource& r : resources) {
        std::fprintf(out, " %14s", r.name.c_str());
        if (csv != nullptr) {
            std::fprintf(csv, ",%s", r.name.c_str());
        }
    }
    std::fprintf(out, "\n");
    if (csv != nullptr) {
        std::fprintf(csv, "\n");
    }

    const double start = clock.now();
    const auto elapsed = [&] { return clock.now() - start; };
    const auto& wait = clock.wait;
    std::string failure;
    long cycles = 0;
    // Stimuli and samples each take a slot of the schedule, so that a slow stimulus does not
    // stretch the night.
    long slot = 0;
    size_t index = 0;
    // A cycle begins only when its sample falls within the night, by the schedule and by the
    // clock (stimuli that take long put the clock behind the schedule).
    const double cycleSeconds = static_cast<double>(stimuli.size()) * plan.stepSeconds;
    const auto cycleFits = [&] {
        return std::max(static_cast<double>(slot) * plan.stepSeconds, elapsed()) + cycleSeconds <=
               plan.seconds;
    };
    while (failure.empty() && (index > 0 || cycleFits())) {
        wait(std::max(0.0, static_cast<double>(slot++) * plan.stepSeconds - elapsed()));
        if (!stimuli.empty() && !subject.Stimulate(index)) {
            failure = "the stimulus \"" + stimuli[index] + "\" failed";
            break;
        }
        if (++index < stimuli.size()) {
            continue;
        }
        index = 0;
        ++cycles;
        // The last stimulus of a cycle gets its step's time to take effect before the sample.
        wait(std::max(0.0, static_cast<double>(slot++) * plan.stepSeconds - elapsed()));
        const std::vector<double> values = subject.Sample();
        const double now = elapsed();
        if (values.size() != resources.size()) {
            failure = "the program is gone, or what it holds could not be read";
            break;
        }
        std::fprintf(out, "%9.1f %7ld", now, cycles);
        if (csv != nullptr) {
            std::fprintf(csv, "%.3f,%ld", now, cycles);
        }
        for (size_t i = 0; i < values.size(); ++i) {
            series[i].seconds.push_back(now);
            series[i].values.push_back(values[i]);
            if (std::isnan(values[i])) {
                std::fprintf(out, " %14s", "-");
                if (csv != nullptr) {
                    std::fprintf(csv, ",");
                }
                continue;
            }
            std::fprintf(out, " %14.0f", values[i]);
            if (csv != nullptr) {
                std::fprintf(csv, ",%.0f", values[i]);
            }
        }
        std::fprintf(out, "\n");
        std::fflush(out);
        if (csv != nullptr) {
            std::fprintf(csv, "\n");
            std::fflush(csv);
        }
    }
    if (csv != nullptr) {
        std::fclose(csv);
    }

    bool asExpected = failure.empty();
    std::fprintf(out, "\n%-16s %7s %14s %14s %29s %14s %14s  %s\n", "resource", "samples",
                 "per second", "per sim. hour", "99.9 % interval per sim. hour", "per real hour",
                 "limit per hour", "verdict");
    for (size_t i = 0; i < series.size(); ++i) {
        const AResourceSeries& s = series[i];
        const AGrowthVerdict v = JudgeGrowth(s, plan.rule);
        const bool expected = std::find(plan.expectGrowing.begin(), plan.expectGrowing.end(),
                                        s.name) != plan.expectGrowing.end();
        const bool judged = resources[i].judged;
        asExpected = asExpected &&
                     (!judged || (v.judgedSamples >= MIN_JUDGED_SAMPLES && v.flat != expected));
        const std::string interval =
            Amount(v.lowPerHour, s.kind) + " .. " + Amount(v.highPerHour, s.kind);
        std::fprintf(out, "%-16s %7zu %14s %14s %29s %14s %14s  %s\n", s.name.c_str(),
                     v.judgedSamples, Amount(v.perSecond, s.kind).c_str(),
                     Amount(v.perHour, s.kind).c_str(), interval.c_str(),
                     Amount(v.perRealHour, s.kind).c_str(), Amount(v.limitPerHour, s.kind).c_str(),
                     !judged                                ? "(shown, not judged)"
                     : v.judgedSamples < MIN_JUDGED_SAMPLES ? "TOO FEW SAMPLES"
                     : v.flat ? (expected ? "FLAT (a leak expected)" : "flat")
                              : (expected ? "grows (as expected)" : "GROWS"));
    }
    // A self-test proves nothing about a leak the night does not see: every resource it expects
    // to grow must be one the night samples, judges, and read.
    for (const std::string& name : plan.expectGrowing) {
        const char* unseen = "does not sample it";
        for (size_t i = 0; i < series.size(); ++i) {
            if (series[i].name != name) {
                continue;
            }
            const bool read = std::any_of(series[i].values.begin(), series[i].values.end(),
                                          [](double v) { return !std::isnan(v); });
            unseen = !resources[i].judged ? "does not judge it" : !read ? "never read it" : nullptr;
        }
        if (unseen != nullptr) {
            std::fprintf(out, "night: a leak of \"%s\" is expected, but the night %s\n",
                         name.c_str(), unseen);
            asExpected = false;
        }
    }
    if (!failure.empty()) {
        std::fprintf(out, "night failed: %s\n", failure.c_str());
    }
    if (plan.expectGrowing.empty()) {
        std::fprintf(out, "night: %s\n", asExpected ? "flat" : "NOT FLAT");
    } else {
        std::fprintf(out, "night: %s\n",
                     asExpected ? "exactly the expected leaks found" : "NOT THE EXPECTED LEAKS");
    }
    std::fflush(out);
    return asExpected ? 0 : 1;
}
