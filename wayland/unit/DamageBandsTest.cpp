// The damage a frame sends: at most so many rectangles, covering every changed pixel, apart from
// each other, and no bigger than it need be where the areas already fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "wayland/DamageBands.h"

namespace {

using ARects = std::vector<AScreenRect>;

// Which pixels of a width x height grid some rectangles cover, and how often.
std::vector<int> Coverage(const ARects& rects, int width, int height) {
    std::vector<int> times(static_cast<std::size_t>(width) * height, 0);
    for (const AScreenRect& rect : rects) {
        for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, height); ++y) {
            for (int x = std::max(rect.left, 0); x < std::min(rect.right, width); ++x) {
                ++times[static_cast<std::size_t>(y) * width + x];
            }
        }
    }
    return times;
}

// The fewest pixels that any region of at most `most` rectangles covering the areas can hold, found
// by trying every split of the rows into bands: a band's edges can be taken at the areas' edges,
// and a band of k spans covers best the spans of the areas that cross it with the narrowest gaps
// closed until k are left.
long long BestCover(const ARects& areas, std::size_t most) {
    std::vector<int> edges;
    for (const AScreenRect& area : areas) {
        edges.push_back(area.top);
        edges.push_back(area.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    constexpr long long NONE = std::numeric_limits<long long>::max();
    // least[e][r]: the fewest pixels covering every area's rows above edge e with r rectangles.
    std::vector<std::vector<long long>> least(edges.size(), std::vector<long long>(most + 1, NONE));
    least[0][0] = 0;
    for (std::size_t to = 1; to < edges.size(); ++to) {
        for (std::size_t from = 0; from < to; ++from) {
            std::vector<std::pair<int, int>> crossing;
            for (const AScreenRect& area : areas) {
                if (area.top < edges[to] && area.bottom > edges[from]) {
                    crossing.emplace_back(area.left, area.right);
                }
            }
            std::sort(crossing.begin(), crossing.end());
            std::vector<std::pair<int, int>> spans;
            for (const auto& span : crossing) {
                if (!spans.empty() && span.first <= spans.back().second) {
                    spans.back().second = std::max(spans.back().second, span.second);
                } else {
                    spans.push_back(span);
                }
            }
            long long width = 0;
            std::vector<long long> gaps;
            for (std::size_t i = 0; i < spans.size(); ++i) {
                width += spans[i].second - spans[i].first;
                if (i > 0) {
                    gaps.push_back(spans[i].first - spans[i - 1].second);
                }
            }
            std::sort(gaps.begin(), gaps.end());
            const long long height = edges[to] - edges[from];
            // k spans: the (spans - k) narrowest gaps closed; no span where nothing crosses.
            for (std::size_t k = spans.empty() ? 0 : 1; k <= std::min(spans.size(), most); ++k) {
                long long covered = width;
                for (std::size_t g = 0; g + k < spans.size(); ++g) {
                    covered += gaps[g];
                }
                for (std::size_t r = k; r <= most; ++r) {
                    if (least[from][r - k] != NONE) {
                        least[to][r] =
                            std::min(least[to][r], least[from][r - k] + covered * height);
                    }
                }
            }
        }
    }
    return *std::min_element(least.back().begin(), least.back().end());
}

TEST(DamageBands, JoinsWhatCostsFewestPixels) {
    struct ACase {
        const char* name;
        ARects areas;
        std::size_t most;
        ARects expected;
    };
    const ACase cases[] = {
        {"nothing", {}, 20, {}},
        {"empty areas", {{5, 5, 5, 9}, {3, 3, 8, 3}}, 20, {}},
        {"overlapping areas as a region",
         {{0, 0, 10, 10}, {5, 5, 15, 15}},
         20,
         {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
        {"equal rows as one band", {{0, 0, 10, 10}, {0, 10, 10, 20}}, 20, {{0, 0, 10, 20}}},
        {"two spans of a band joined", {{0, 0, 10, 10}, {100, 0, 110, 10}}, 1, {{0, 0, 110, 10}}},
        {"two bands joined across the rows between",
         {{0, 0, 10, 10}, {0, 20, 10, 30}},
         1,
         {{0, 0, 10, 30}}},
        // Closing the wide gap of the upper band costs 400 pixels, joining the two bands 140.
        {"bands joined rather than a wide gap closed",
         {{0, 0, 10, 10}, {50, 0, 60, 10}, {0, 12, 10, 22}},
         2,
         {{0, 0, 10, 22}, {50, 0, 60, 22}}},
        // Joining the bands would cover 1800 pixels more, the narrow gap 50.
        {"a narrow gap closed rather than bands joined",
         {{0, 0, 10, 10}, {15, 0, 25, 10}, {0, 100, 10, 110}},
         2,
         {{0, 0, 25, 10}, {0, 100, 10, 110}}},
        {"at most one whatever the areas",
         {{0, 0, 10, 10}, {50, 40, 60, 50}, {20, 90, 30, 95}},
         0,
         {{0, 0, 60, 95}}},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DamageBands(c.areas, c.most), c.expected);
    }
}

TEST(DamageBands, CoversEveryAreaWithAtMostSoManyRectanglesApart) {
    constexpr int WIDTH = 160;
    constexpr int HEIGHT = 120;
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        for (std::size_t most : {std::size_t{1}, std::size_t{4}, MAX_DAMAGE_RECTANGLES}) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", at most " << most);
            ARects areas;
            const int count = 1 + static_cast<int>(random() % 40);
            for (int i = 0; i < count; ++i) {
                const int left = static_cast<int>(random() % (WIDTH - 1));
                const int top = static_cast<int>(random() % (HEIGHT - 1));
                areas.push_back({left, top, left + 1 + static_cast<int>(random() % 30),
                                 top + 1 + static_cast<int>(random() % 30)});
            }
            const ARects bands = DamageBands(areas, most);
            ASSERT_FALSE(bands.empty());
            EXPECT_LE(bands.size(), most);
            const std::vector<int> wanted = Coverage(areas, WIDTH + 30, HEIGHT + 30);
            const std::vector<int> got = Coverage(bands, WIDTH + 30, HEIGHT + 30);
            // A region of the areas alone, with room to spare, is taken as it is.
            const bool fits = DamageBands(areas, 1000).size() <= most;
            for (std::size_t at = 0; at < wanted.size(); ++at) {
                ASSERT_LE(got[at], 1) << "rectangles overlap at pixel " << at;
                if (wanted[at] > 0) {
                    ASSERT_EQ(got[at], 1) << "pixel " << at << " of an area is not covered";
                } else if (fits) {
                    ASSERT_EQ(got[at], 0) << "pixel " << at << " covered though the areas fit";
                }
            }
        }
    }
}

// Fifty balls' squares on a full-HD output, about a third to most of them moved in a frame: what
// the compositor copies is the cover, so it must stay near the best that so many rectangles allow
// (the joins found come within 2 to 17 % of it on these scenes, 9 % on the whole).
TEST(DamageBands, ComesCloseToTheBestCoverSoManyRectanglesAllow) {
    long long coveredAll = 0;
    long long bestAll = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        ARects areas;
        const int count = 20 + static_cast<int>(random() % 25);
        for (int i = 0; i < count; ++i) {
            const int side = 60 + static_cast<int>(random() % 90);
            const int left = static_cast<int>(random() % (1920 - side));
            const int top = static_cast<int>(random() % (1080 - side));
            const int dx = static_cast<int>(random() % 4);
            const int dy = static_cast<int>(random() % 4);
            areas.push_back({left, top, left + side + dx, top + side + dy});
        }
        const long long covered = TotalArea(DamageBands(areas, MAX_DAMAGE_RECTANGLES));
        const long long best = BestCover(areas, MAX_DAMAGE_RECTANGLES);
        ASSERT_GT(best, 0);
        ASSERT_GE(covered, best) << "no cover can hold fewer pixels than the best";
        EXPECT_LE(covered, best * 5 / 4) << "the best cover holds " << best << " pixels";
        coveredAll += covered;
        bestAll += best;
    }
    EXPECT_LE(coveredAll, bestAll * 112 / 100) << "the best covers hold " << bestAll << " pixels";
}

TEST(DamageBands, FarGroupsStayApart) {
    // Balls in two corners of a large output: their box would be most of it.
    ARects areas;
    for (int i = 0; i < 12; ++i) {
        areas.push_back({10 * i, 7 * i, 10 * i + 60, 7 * i + 60});
        areas.push_back({3000 + 9 * i, 1900 + 8 * i, 3000 + 9 * i + 60, 1900 + 8 * i + 60});
    }
    const ARects bands = DamageBands(areas, MAX_DAMAGE_RECTANGLES);
    const long long covered = TotalArea(bands);
    // No more than the two groups' own boxes.
    EXPECT_LE(covered, 170 * 137 + 159 * 148);
    EXPECT_LE(bands.size(), MAX_DAMAGE_RECTANGLES);
}

} // namespace
