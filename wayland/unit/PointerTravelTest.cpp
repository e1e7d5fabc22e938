// A nudge of the desk leaves the saver running however many events the mouse sends for it; a
// move of a few pixels ends it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "wayland/PointerTravel.h"

namespace {

TEST(PointerTravel, ANudgeIsNoMoveAndADeliberateMoveIs) {
    struct ACase {
        const char* what;
        std::pair<double, double> entered;
        std::vector<std::pair<double, double>> reports;
        int endsAt; // the report that ends the saver; -1 for none
    };
    const ACase cases[] = {
        {"six reports of a 1000 Hz mouse for a one-pixel nudge", {500, 300},
         {{500.2, 300}, {500.4, 300}, {500.6, 300.1}, {500.8, 300.1}, {501, 300.1}, {501, 300}},
         -1},
        {"a nudge of two pixels each way, diagonally, and back", {10, 10},
         {{11, 11}, {12, 12}, {11, 12}, {10, 10}, {8, 8}, {9, 10}},
         -1},
        {"three pixels to the right", {100, 100}, {{101, 100}, {102, 100}, {103, 100}}, 2},
        {"three pixels up, in fractions", {100, 100}, {{100, 99.4}, {100, 98.2}, {100, 96.9}}, 2},
        {"a slow drift adds up from where it came in", {0, 0},
         {{0.5, 0}, {1, 0}, {1.5, 0}, {2, 0}, {2.5, 0}, {3, 0}},
         4},
        {"a move across the surface", {0, 0}, {{1, 1}, {400, 300}}, 1},
        // Mutter's entry gives where the pointer was before its latest moves.
        {"a stale entry, then a nudge", {200, 100}, {{234.1, 133.9}, {234.3, 133.9}, {234.5, 134},
                                                      {234.8, 134}, {235.1, 134.2}},
         -1},
        {"a stale entry, then a move", {200, 100}, {{234, 134}, {235, 134}, {236, 134}, {237, 134}},
         3},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.what);
        APointerTravel travel;
        travel.Enter(c.entered.first, c.entered.second);
        int endedAt = -1;
        for (size_t i = 0; i < c.reports.size() && endedAt < 0; ++i) {
            if (travel.Moved(c.reports[i].first, c.reports[i].second)) {
                endedAt = static_cast<int>(i);
            }
        }
        EXPECT_EQ(endedAt, c.endsAt);
    }
}

TEST(PointerTravel, EachEntryIsMeasuredFromAnew) {
    APointerTravel travel;
    travel.Enter(0, 0);
    EXPECT_FALSE(travel.Moved(2, 0));
    // Onto a neighbouring output's surface, far away in its own coordinates: no move.
    travel.Enter(1000, 0);
    EXPECT_FALSE(travel.Moved(1001, 0));
    EXPECT_TRUE(travel.Moved(1003, 0));
}

TEST(PointerTravel, OnlyTheFirstReportAfterAnEntryMayMoveWhereItIsMeasuredFrom) {
    APointerTravel travel;
    travel.Enter(10, 10);
    EXPECT_FALSE(travel.Moved(11, 10)); // the entry was right
    EXPECT_TRUE(travel.Moved(50, 10)) << "a later jump is a move";
}

TEST(PointerTravel, AReportBeforeAnyEntryIsWhereItIsMeasuredFrom) {
    APointerTravel travel;
    EXPECT_FALSE(travel.Moved(700, 700));
    EXPECT_FALSE(travel.Moved(702, 701));
    EXPECT_TRUE(travel.Moved(703.5, 700));
}

} // namespace
