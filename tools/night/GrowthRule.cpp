#include "tools/night/GrowthRule.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The normal distribution's two-sided 99.9 % point: a flat program fails a night by chance
// about once in 2000 resources judged.
constexpr double Z_999 = 3.2905;

} // namespace

ASlope TheilSenSlope(const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<double> slopes;
    const size_t n = std::min(x.size(), y.size());
    slopes.reserve(n * (n - (n > 0 ? 1 : 0)) / 2);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (x[j] != x[i]) {
                slopes.push_back((y[j] - y[i]) / (x[j] - x[i]));
            }
        }
    }
    if (slopes.empty()) {
        return {};
    }
    std::sort(slopes.begin(), slopes.end());
    const size_t count = slopes.size();
    ASlope slope;
    slope.median =
        count % 2 != 0 ? slopes[count / 2] : (slopes[count / 2 - 1] + slopes[count / 2]) / 2.0;
    // Kendall's statistic's spread over n points sets how many ranks the interval spans.
    const double points = static_cast<double>(n);
    const double spread = Z_999 * std::sqrt(points * (points - 1) * (2 * points + 5) / 18.0);
    const double lowRank = std::floor((static_cast<double>(count) - spread) / 2.0);
    const double highRank = std::ceil((static_cast<double>(count) + spread) / 2.0);
    slope.low = slopes[static_cast<size_t>(std::clamp(lowRank, 0.0, count - 1.0))];
    slope.high = slopes[static_cast<size_t>(std::clamp(highRank, 0.0, count - 1.0))];
    return slope;
}

double LimitPerHour(AGrowthKind kind) {
    return kind == gkBytes ? MAX_BYTES_PER_HOUR : MAX_OBJECTS_PER_HOUR;
}

namespace {

// The level held from each sample on: the least of it and every later value.
std::vector<double> HeldLevels(const std::vector<double>& values) {
    std::vector<double> held(values.size());
    double least = std::numeric_limits<double>::infinity();
    for (size_t i = values.size(); i-- > 0;) {
        least = std::min(least, values[i]);
        held[i] = least;
    }
    return held;
}

} // namespace

size_t LevelRises(const std::vector<double>& values) {
    const std::vector<double> held = HeldLevels(values);
    size_t rises = 0;
    // The last two samples hold their level only as far as the night saw: objects out for a
    // moment as it ends are not rises.
    for (size_t i = 1; i + 2 < held.size(); ++i) {
        rises += held[i] > held[i - 1] ? 1 : 0;
    }
    return rises;
}

AGrowthVerdict JudgeGrowth(const AResourceSeries& series, const AGrowthRule& rule) {
    std::vector<double> x;
    std::vector<double> y;
    for (size_t i = 0; i < series.seconds.size() && i < series.values.size(); ++i) {
        if (series.seconds[i] >= rule.warmUpSeconds && !std::isnan(series.values[i])) {
            x.push_back(series.seconds[i]);
            y.push_back(series.values[i]);
        }
    }
    AGrowthVerdict verdict;
    verdict.judgedSamples = x.size();
    const ASlope slope = TheilSenSlope(x, y);
    verdict.perSecond = slope.median;
    verdict.perHour = slope.median * rule.hourSeconds;
    verdict.lowPerHour = slope.low * rule.hourSeconds;
    verdict.highPerHour = slope.high * rule.hourSeconds;
    verdict.limitPerHour = LimitPerHour(series.kind);
    verdict.perRealHour = slope.median * REAL_HOUR_SECONDS;
    verdict.lowPerRealHour = slope.low * REAL_HOUR_SECONDS;
    verdict.levelRises = LevelRises(y);
    bool grows = false;
    if (series.kind == gkBytes) {
        // Memory steps once to a new level now and then (an allocator takes more pages and keeps
        // them), so its growth counts only where the interval lies wholly above zero.
        grows = slope.low > 0.0 && (verdict.perHour >= verdict.limitPerHour ||
                                    verdict.perRealHour >= verdict.limitPerHour);
    } else if (verdict.levelRises >= 2) {
        // Objects come in steps too few for a median of slopes (a night sees a handful): the
        // held level's rise over the judged time is their rate.
        const std::vector<double> held = HeldLevels(y);
        // Two rises need four samples, at times the night's clock kept apart.
        const double perSecond = (held.back() - held.front()) / (x.back() - x.front());
        grows = perSecond * rule.hourSeconds >= verdict.limitPerHour ||
                perSecond * REAL_HOUR_SECONDS >= verdict.limitPerHour;
    }
    verdict.flat = x.size() >= MIN_JUDGED_SAMPLES && !grows;
    return verdict;
}
