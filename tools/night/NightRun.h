// A compressed night of one program: stimuli one after another, a sample of what the program
// holds at the end of every cycle of them, and the growth rule over the samples. A program of
// the night (the Windows saver, the X11 display mode, and the next front end) is one subject:
// how it is started, its stimuli, and what it samples.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/night/GrowthRule.h"

struct ANightResource {
    std::string name;
    AGrowthKind kind = gkBytes;
    // False for a figure shown beside the others but too noisy for a night of this length to
    // judge (resident memory where the heap in use is judged): its growth fails nothing.
    bool judged = true;
};

class ANightSubject {
public:
    virtual ~ANightSubject() = default;
    // What Sample returns, in this order.
    virtual std::vector<ANightResource> Resources() const = 0;
    // The stimuli of one cycle, by name. A cycle ends in the state it began in, and the samples
    // are taken there, so that they compare like with like.
    virtual std::vector<std::string> Stimuli() const = 0;
    // Applies stimulus `index` of the cycle; false when it could not be applied.
    virtual bool Stimulate(size_t index) = 0;
    // The values of Resources() now; empty when the program is gone or cannot be read.
    // NOT_SAMPLED stands for one resource that could not be read this time.
    virtual std::vector<double> Sample() = 0;
};

struct ANightPlan {
    double seconds = 60.0;    // the whole run
    double stepSeconds = 0.5; // from one stimulus to the next
    AGrowthRule rule;
    std::string csvPath; // the samples, when not empty
    // The night's self-test on a program that leaks on purpose: the night passes when exactly
    // these resources grow (and nothing else fails); each must be among the night's resources,
    // and read, or the night fails.
    std::vector<std::string> expectGrowing;
};

// Reads --seconds, --hour-seconds, --warm-up, --step, --csv and --expect-growth (names
// separated by commas); the other arguments are left in
// `rest`. Without --warm-up the warm-up is a quarter of the run, at most two minutes. False, with
// `error`, on a bad value.
bool ParseNightPlan(const std::vector<std::string>& arguments, ANightPlan& plan,
                    std::vector<std::string>& rest, std::string& error);

// The same over a program's command line; on a bad value it says so ("PROGRAM: ...") on
// standard output and returns false.
bool ParseNightArguments(int argc, char** argv, const char* program, ANightPlan& plan,
                         std::vector<std::string>& rest);

// The night's time: seconds since some start, and a wait of the given seconds (a program that
// must keep its messages flowing pumps them there).
struct ANightClock {
    std::function<double()> now;
    std::function<void(double seconds)> wait;
};
// A monotonic clock that sleeps while it waits.
ANightClock SleepingNightClock();

// Runs the night and prints each sample and the verdict on each resource to `out`.
// 0 when every resource stayed flat (or exactly the expected ones grew); 1 when one grew, a
// stimulus failed or the program went.
int RunNight(ANightSubject& subject, const ANightPlan& plan, const ANightClock& clock,
             std::FILE* out);
