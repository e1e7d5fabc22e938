/*
 * Turns possibly overlapping rectangles into a banded region, then merges greedily until at most
 * `most` rectangles remain. Region cuts the areas at every distinct top and bottom edge, merges
 * the spans within each strip, and joins equal neighbouring strips into one band. Each band caches
 * its cheapest gap join and its join with the next band in an ACosts entry. After each join, only
 * the changed band and the band above it are weighed again, since only their cached joins involve
 * the changed band.
 */
#include "wayland/DamageBands.h"

#include <algorithm>

namespace {

struct ASpan {
    int left;
    int right;
};

bool operator==(const ASpan& a, const ASpan& b) {
    return a.left == b.left && a.right == b.right;
}

// Rows top to bottom - 1, and the spans that cover them, sorted and apart.
struct ABand {
    int top;
    int bottom;
    std::vector<ASpan> spans;
};

// What the cheapest join of a band costs: closing its narrowest gap, or taking in the next band.
struct ACosts {
    long long gapPixels = -1; // -1: a single span, no gap
    std::size_t gap = 0;
    long long nextPixels = -1; // -1: the last band
    std::size_t nextSaved = 0;
};

long long Cover(const std::vector<ASpan>& spans) {
    long long width = 0;
    for (const ASpan& span : spans) {
        width += span.right - span.left;
    }
    return width;
}

// Appends a span to sorted spans, joining it to the last when they overlap or touch.
void Append(std::vector<ASpan>& spans, const ASpan& span) {
    if (!spans.empty() && span.left <= spans.back().right) {
        spans.back().right = std::max(spans.back().right, span.right);
    } else {
        spans.push_back(span);
    }
}

// The narrowest gap between two neighbouring spans (there must be two at least).
std::size_t NarrowestGap(const std::vector<ASpan>& spans) {
    std::size_t narrowest = 0;
    // Starts at the first gap and replaces it only with a strictly narrower one, so ties keep the
    // leftmost gap.
    for (std::size_t i = 1; i + 1 < spans.size(); ++i) {
        if (spans[i + 1].left - spans[i].right <
            spans[narrowest + 1].left - spans[narrowest].right) {
            narrowest = i;
        }
    }
    return narrowest;
}

void CloseGap(std::vector<ASpan>& spans, std::size_t gap) {
    // The left span takes in the right one and the pixels between them, so the band gives one
    // rectangle fewer.
    spans[gap].right = spans[gap + 1].right;
    spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(gap) + 1);
}

// The spans of two bands as one band's, into `joined`; when that alone saves no rectangle, the
// narrowest gap closes too.
void JoinSpans(const ABand& upper, const ABand& lower, std::vector<ASpan>& joined) {
    joined.clear();
    auto a = upper.spans.begin();
    auto b = lower.spans.begin();
    while (a != upper.spans.end() || b != lower.spans.end()) {
        if (b == lower.spans.end() || (a != upper.spans.end() && a->left < b->left)) {
            Append(joined, *a++);
        } else {
            Append(joined, *b++);
        }
    }
    // When no spans overlapped, the join would save nothing, so a gap is closed. Both bands have
    // at least one span, so there are two spans to close between, and nextSaved is at least 1.
    if (joined.size() == upper.spans.size() + lower.spans.size()) {
        CloseGap(joined, NarrowestGap(joined));
    }
}

// The areas as a region: bands between the areas' edges, neighbours with the same spans as one.
std::vector<ABand> Region(const std::vector<AScreenRect>& areas) {
    std::vector<int> edges;
    for (const AScreenRect& area : areas) {
        if (!area.IsEmpty()) {
            edges.push_back(area.top);
            edges.push_back(area.bottom);
        }
    }
    std::sort(edges.begin(), edges.end());
    // With the edges distinct and sorted, no area's top or bottom falls inside a strip between
    // neighbouring edges, so each area covers a strip wholly or not at all.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<ABand> bands;
    std::vector<ASpan> crossing;
    std::vector<ASpan> spans;
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        crossing.clear();
        for (const AScreenRect& area : areas) {
            if (!area.IsEmpty() && area.top <= edges[e] && area.bottom >= edges[e + 1]) {
                crossing.push_back({area.left, area.right});
            }
        }
        // Rows between areas give no band, so neighbouring bands need not touch.
        if (crossing.empty()) {
            continue;
        }
        std::sort(crossing.begin(), crossing.end(),
                  [](const ASpan& a, const ASpan& b) { return a.left < b.left; });
        spans.clear();
        for (const ASpan& span : crossing) {
            Append(spans, span);
        }
        // A strip joins the band above only when it touches that band and has exactly its spans. A
        // narrow area over a wider one stays as two bands.
        if (!bands.empty() && bands.back().bottom == edges[e] && bands.back().spans == spans) {
            bands.back().bottom = edges[e + 1];
        } else {
            bands.push_back({edges[e], edges[e + 1], spans});
        }
    }
    return bands;
}

} // namespace

std::vector<AScreenRect> DamageBands(const std::vector<AScreenRect>& areas, std::size_t most) {
    // A limit of 0 is treated as 1.
    most = std::max<std::size_t>(most, 1);
    std::vector<ABand> bands = Region(areas);
    // The number of rectangles the bands would give now: one for each span.
    std::size_t count = 0;
    for (const ABand& band : bands) {
        count += band.spans.size();
    }
    std::vector<ASpan> joined;
    std::vector<ACosts> costs(bands.size());
    const auto weigh = [&bands, &costs, &joined](std::size_t b) {
        const ABand& band = bands[b];
        ACosts& cost = costs[b];
        cost.gapPixels = -1;
        if (band.spans.size() > 1) {
            cost.gap = NarrowestGap(band.spans);
            // The gap's width times the band's height: spans 0..10 and 14..20 over 5 rows cost 4 *
            // 5 = 20 pixels.
            cost.gapPixels =
                static_cast<long long>(band.spans[cost.gap + 1].left - band.spans[cost.gap].right) *
                (band.bottom - band.top);
        }
        cost.nextPixels = -1;
        if (b + 1 < bands.size()) {
            const ABand& next = bands[b + 1];
            JoinSpans(band, next, joined);
            cost.nextSaved = band.spans.size() + next.spans.size() - joined.size();
            // The joined spans over the full height from this band's top to the next band's
            // bottom, rows between the bands included, minus what the two bands covered. For rows
            // 0..4 with span 0..10 and rows 6..10 with span 2..8, this is 10 * 10 - 40 - 24 = 36.
            cost.nextPixels = Cover(joined) * (next.bottom - band.top) -
                              Cover(band.spans) * (band.bottom - band.top) -
                              Cover(next.spans) * (next.bottom - next.top);
        }
    };
    for (std::size_t b = 0; b < bands.size(); ++b) {
        weigh(b);
    }
    // Each join lowers the count by at least one, so the loop ends.
    while (count > most) {
        // The join that adds the fewest pixels for each rectangle it saves.
        std::size_t bestBand = 0;
        bool bestWithNext = false;
        long long bestPixels = -1;
        std::size_t bestSaved = 1;
        const auto consider = [&](std::size_t b, bool withNext, long long pixels,
                                  std::size_t saved) {
            // Compares pixels per saved rectangle by cross-multiplying: 30 pixels saving 2 beats
            // 20 saving 1, since 30 * 1 < 20 * 2. Costs of -1 are skipped, and ties keep the
            // earlier candidate.
            if (pixels >= 0 && (bestPixels < 0 || pixels * static_cast<long long>(bestSaved) <
                                                      bestPixels * static_cast<long long>(saved))) {
                bestBand = b;
                bestWithNext = withNext;
                bestPixels = pixels;
                bestSaved = saved;
            }
        };
        for (std::size_t b = 0; b < bands.size(); ++b) {
            consider(b, false, costs[b].gapPixels, 1);
            consider(b, true, costs[b].nextPixels, costs[b].nextSaved);
        }
        ABand& band = bands[bestBand];
        if (bestWithNext) {
            JoinSpans(band, bands[bestBand + 1], joined);
            band.bottom = bands[bestBand + 1].bottom;
            band.spans = joined;
            bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(bestBand) + 1);
            // The costs are erased along with the bands so that both stay indexed alike.
            costs.erase(costs.begin() + static_cast<std::ptrdiff_t>(bestBand) + 1);
        } else {
            CloseGap(band.spans, costs[bestBand].gap);
        }
        count -= bestSaved;
        weigh(bestBand);
        if (bestBand > 0) {
            weigh(bestBand - 1);
        }
    }
    std::vector<AScreenRect> rectangles;
    for (const ABand& band : bands) {
        for (const ASpan& span : band.spans) {
            // Each span becomes a rectangle as tall as its band.
            rectangles.push_back({span.left, band.top, span.right, band.bottom});
        }
    }
    return rectangles;
}
