// Whether what a program holds stays flat through a compressed night: the rule that every
// sampled resource (memory, descriptors, objects) is judged by, whatever the program.
//
// A simulated hour is `hourSeconds` of the run: the stimuli come at (3600 / hourSeconds) times
// their nightly rate, so what they leak shows per simulated hour as it would per night hour.
// Frames are not compressed: what a program leaks per frame grows per real hour. The night cannot
// tell the two apart, so every slope is held against the limit both per simulated hour and per
// real hour; as a simulated hour is never longer than a real one, the real hour is the stricter
// test, and a short night fails only what its noise lets it see (the interval clear of zero).
// Growth is the slope fitted over every sample after the warm-up (Theil-Sen: the median of the
// slopes between all pairs of samples), so that a lone spike or one late step of the allocator
// does not fail a flat program, while a leak moves the median with it. Memory grows when that
// slope is at a limit or above and the growth is real: the 99.9 % interval of the slope lies
// wholly above zero. Memory that comes and goes, or steps once to a new level and stays there,
// so fails no short night by chance; over a long night the interval narrows and a small leak
// shows.
// Objects come one at a time, and a program may make one late and keep it (a cache made on first
// use): a count grows when the level it holds (the least it comes back to from then on) rose at
// two times or more after the warm-up, and its slope reaches a limit.
#pragma once

#include <string>
#include <vector>

// What a sample counts, and so how much it may grow in a simulated hour.
enum AGrowthKind {
    gkBytes,   // memory: less than MAX_BYTES_PER_HOUR
    gkObjects, // descriptors, windows, pixmaps, GDI objects: none (less than one)
};

// A sample value that was not read this time (the subject could not read that resource then);
// the rule leaves it out.
inline constexpr double NOT_SAMPLED = __builtin_nan("");

inline constexpr double MAX_BYTES_PER_HOUR = 64.0 * 1024.0;
inline constexpr double MAX_OBJECTS_PER_HOUR = 1.0;
// Fewer samples after the warm-up than this judge nothing: the run was too short.
inline constexpr size_t MIN_JUDGED_SAMPLES = 5;
// What frames, which the night does not compress, are held to: the same limits per real hour.
inline constexpr double REAL_HOUR_SECONDS = 3600.0;

struct AGrowthRule {
    double warmUpSeconds = 15.0;
    double hourSeconds = 60.0;
};

// One resource's samples: seconds since the start of the run and the value then.
struct AResourceSeries {
    std::string name;
    AGrowthKind kind = gkBytes;
    std::vector<double> seconds;
    std::vector<double> values;
};

struct AGrowthVerdict {
    size_t judgedSamples = 0;
    double perSecond = 0.0;  // the fitted slope
    double perHour = 0.0;    // per simulated hour
    double lowPerHour = 0.0; // the 99.9 % interval of the growth per simulated hour
    double highPerHour = 0.0;
    double limitPerHour = 0.0;
    double perRealHour = 0.0; // the slope per real hour, held against the same limit
    double lowPerRealHour = 0.0;
    // Objects: how many times after the warm-up the level held from then on rose (LevelRises).
    size_t levelRises = 0;
    bool flat = false; // judged, and not growing by the limit or more
};

// The median of the slopes between every pair of points with different times, and the 99.9 %
// interval around it (Sen's, from the ranks of the pairwise slopes); all 0 for fewer than two
// such points.
struct ASlope {
    double median = 0.0;
    double low = 0.0;
    double high = 0.0;
};
ASlope TheilSenSlope(const std::vector<double>& x, const std::vector<double>& y);

double LimitPerHour(AGrowthKind kind);

// How many times the level that `values` hold from each sample on (the least of it and every
// later value) rises, leaving out rises at the last two samples.
size_t LevelRises(const std::vector<double>& values);

AGrowthVerdict JudgeGrowth(const AResourceSeries& series, const AGrowthRule& rule);
