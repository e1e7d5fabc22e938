// Whether what a program holds stays flat through a compressed night: the rule that every
// sampled resource (memory, descriptors, objects) is judged by, whatever the program.
//
// A simulated hour is `hourSeconds` of the run: the stimuli come at (3600 / hourSeconds) times
// their nightly rate, so what they leak shows per simulated hour as it would per night hour.
// Frames are not compressed: what a program leaks per frame shows per simulated hour at
// hourSeconds / 3600 of its real hourly growth (the per-second slope gives the real figure).
// Growth is the slope fitted over every sample after the warm-up (Theil-Sen: the median of the
// slopes between all pairs of samples), so that a lone spike or one late step of the allocator
// does not fail a flat program, while a leak moves the median with it. A resource grows when
// that slope is at the limit or above and the growth is real: the 99.9 % interval of the slope
// lies wholly above zero (for objects: at zero or above). Memory that comes and goes by hundreds of
// kilobytes (an allocator's heap after windows of other sizes), or steps once to a new level and
// stays there, so fails no short night by chance; over a long night the interval narrows and a
// small leak shows.
#pragma once

#include <string>
#include <vector>

// What a sample counts, and so how much it may grow in a simulated hour.
enum AGrowthKind {
    gkBytes,   // memory: less than MAX_BYTES_PER_HOUR
    gkObjects, // descriptors, windows, pixmaps, GDI objects: none (less than one)
};

inline constexpr double MAX_BYTES_PER_HOUR = 64.0 * 1024.0;
inline constexpr double MAX_OBJECTS_PER_HOUR = 1.0;
// Fewer samples after the warm-up than this judge nothing: the run was too short.
inline constexpr size_t MIN_JUDGED_SAMPLES = 5;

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

AGrowthVerdict JudgeGrowth(const AResourceSeries& series, const AGrowthRule& rule);
