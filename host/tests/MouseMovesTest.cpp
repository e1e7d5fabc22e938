// The pointer's moves as a saver counts them: only moves to a new place count, and the one after
// MAX_MOUSE_MOVES ends it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/MouseMoves.h"

namespace {

TEST(CountMouseMove, EndsOnTheSixthMoveToANewPlace) {
    struct ACase {
        const char* name;
        std::vector<std::pair<int, int>> reports;
        int endsAt; // the report that ends the saver (1-based), 0 for none
    };
    const ACase cases[] = {
        {"five moves are a nudge", {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, 0},
        {"the sixth ends it", {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, 6},
        {"a report at the same place is no move",
         {{1, 1}, {1, 1}, {2, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 1}, {6, 1}},
         9},
        {"back and forth counts every time", {{1, 1}, {2, 1}, {1, 1}, {2, 1}, {1, 1}, {2, 1}}, 6},
        {"the first report counts: nothing was seen before",
         {{-2, -1}, {-1, -1}, {0, 0}, {0, 1}, {1, 1}, {1, 2}},
         6},
        {"a change of one coordinate is a move",
         {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}},
         6},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.name);
        int lastX = -1;
        int lastY = -1;
        int moves = 0;
        int endedAt = 0;
        for (std::size_t i = 0; i < c.reports.size() && endedAt == 0; ++i) {
            if (CountMouseMove(c.reports[i].first, c.reports[i].second, lastX, lastY, moves)) {
                endedAt = static_cast<int>(i) + 1;
            }
        }
        EXPECT_EQ(endedAt, c.endsAt);
    }
}

} // namespace
