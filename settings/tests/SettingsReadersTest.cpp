/*
 * Tests the settings readers and the dialog's writer without the registry, by giving them
 * callbacks. The fake record answers each name from a map and logs every name it is asked for. The
 * tests therefore check the returned values, the exact order of reads and where a reader stops
 * after a failed read. The scene reader also gets a counted draw callback for its random ball
 * count. The seeded draw itself is tested for its range, its independence from earlier rand() use
 * and its time seed. The writer gets a callback that can be made to refuse writes from a chosen
 * position on.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "settings/SettingsReaders.h"
#include "settings/tests/ExpectedDisplay.h"

namespace {

// A settings record as a table: a name that is absent fails to read (missing, wrong type or too
// long look the same to a reader). Records every name asked for, in order.
struct FakeRecord {
    // The stored values by name. A name not in the map gives an empty result, which covers every
    // kind of failed read.
    std::map<std::string, int> values;
    // Every name passed to the reader, in the order asked. It is compared with prefixes of the
    // expected order to see where reading stopped.
    std::vector<std::string> asked;

    SettingsValueReader Reader() {
        // Captures this, so the FakeRecord must outlive the returned reader. Each test keeps the
        // record alive for the whole call.
        return [this](const char* name) -> std::optional<int> {
            asked.emplace_back(name);
            auto it = values.find(name);
            if (it == values.end()) {
                return std::nullopt;
            }
            return it->second;
        };
    }
};

const std::vector<std::string> kDisplayOrder = {"Width", "Height", "Freq", "CDepth"};
const std::vector<std::string> kAllSeven = {"Width",  "Height", "Freq",  "CDepth",
                                            "Number", "Speed",  "RndNum"};
const std::vector<std::string> kAllEight = {"Width",  "Height", "Freq",   "CDepth",
                                            "Number", "Speed",  "RndNum", "Span"};
const std::vector<std::string> kBallOrder = {"Number", "Speed", "RndNum", "Span"};

// The first n names, where n must not exceed names.size(). For example, FirstN(kBallOrder, 2) is
// Number, Speed: the reads made when Speed fails.
std::vector<std::string> FirstN(const std::vector<std::string>& names, size_t n) {
    return {names.begin(), names.begin() + static_cast<long>(n)};
}

// ---- Host: the four display values ----

struct DisplayCase {
    const char* what;
    std::map<std::string, int> values;
    ExpectedDisplay expected;
    size_t reads; // how many names the reader asks for before it stops
    bool usable;
};

TEST(ReadDisplaySettings, TableOfRecords) {
    // Each row gives the record, the expected result, how far the reader reads and whether
    // DisplaySettingsUsable accepts the result. The rows expect allRead to follow only from the
    // four reads succeeding. They expect usable to also reject a zero Width or CDepth while
    // accepting a negative Width.
    const DisplayCase cases[] = {
        {"empty record", {}, {0, 0, 0, 0, false}, 1, false},
        {"complete",
         {{"Width", 800}, {"Height", 600}, {"Freq", 75}, {"CDepth", 16}},
         {800, 600, 75, 16, true},
         4,
         true},
        {"Freq missing: earlier reads stay, later keep 0",
         {{"Width", 800}, {"Height", 600}, {"CDepth", 16}},
         {800, 600, 0, 0, false},
         3,
         false},
        {"Width 0: read, but not usable",
         {{"Width", 0}, {"Height", 600}, {"Freq", 75}, {"CDepth", 16}},
         {0, 600, 75, 16, true},
         4,
         false},
        {"CDepth 0",
         {{"Width", 1}, {"Height", 1}, {"Freq", 1}, {"CDepth", 0}},
         {1, 1, 1, 0, true},
         4,
         false},
        {"negative values are read as they are",
         {{"Width", -1}, {"Height", 600}, {"Freq", 75}, {"CDepth", 16}},
         {-1, 600, 75, 16, true},
         4,
         true},
        {"scene values play no part",
         {{"Number", 5}, {"Width", 640}, {"Height", 480}, {"Freq", 60}, {"CDepth", 32}},
         {640, 480, 60, 32, true},
         4,
         true},
    };
    for (const DisplayCase& c : cases) {
        // A fresh record for each row, so asked holds only this row's reads.
        FakeRecord record{c.values, {}};
        DisplaySettings s = ReadDisplaySettings(record.Reader());
        // Names the row in any failure inside ExpectDisplaySettings, whose checks carry no <<
        // message of their own.
        SCOPED_TRACE(c.what);
        ExpectDisplaySettings(s, c.expected);
        EXPECT_EQ(record.asked, FirstN(kDisplayOrder, c.reads)) << c.what;
        EXPECT_EQ(DisplaySettingsUsable(s), c.usable) << c.what;
    }
}

// ---- Scene: "Number", "Speed", "RndNum" with their checks, then "Span" ----

struct BallCase {
    const char* what;
    std::map<std::string, int> values;
    int number;
    int speed;
    bool random;
    size_t reads;
};

// The rows expect a Number outside 1 to 50 to become 21 and a Speed outside 1 to 20 to become 7. A
// failed read stops reading but keeps what was already checked. For example, Number 60 is read and
// replaced by 21, then Speed is absent and stays 7. Reading stops after two names, leaving RndNum
// 1 unused.
TEST(ReadBallSettings, TableOfRecords) {
    const BallCase cases[] = {
        {"no values: defaults", {}, 21, 7, false, 1},
        {"all kept", {{"Number", 30}, {"Speed", 12}, {"RndNum", 0}}, 30, 12, false, 4},
        {"Number 0 -> 21", {{"Number", 0}, {"Speed", 12}, {"RndNum", 0}}, 21, 12, false, 4},
        {"Number 51 -> 21", {{"Number", 51}, {"Speed", 12}, {"RndNum", 0}}, 21, 12, false, 4},
        {"Number -1 -> 21", {{"Number", -1}, {"Speed", 12}, {"RndNum", 0}}, 21, 12, false, 4},
        {"Number 1 and 50 kept", {{"Number", 1}, {"Speed", 1}, {"RndNum", 0}}, 1, 1, false, 4},
        {"Number 50 kept", {{"Number", 50}, {"Speed", 20}, {"RndNum", 0}}, 50, 20, false, 4},
        {"Speed 0 -> 7", {{"Number", 9}, {"Speed", 0}, {"RndNum", 0}}, 9, 7, false, 4},
        {"Speed 21 -> 7", {{"Number", 9}, {"Speed", 21}, {"RndNum", 0}}, 9, 7, false, 4},
        {"Number missing: stops, later values unused",
         {{"Speed", 15}, {"RndNum", 1}},
         21,
         7,
         false,
         1},
        {"Speed unreadable: checked Number stays, RndNum unread",
         {{"Number", 60}, {"RndNum", 1}},
         21,
         7,
         false,
         2},
        {"RndNum missing: first two stay", {{"Number", 8}, {"Speed", 3}}, 8, 3, false, 3},
        {"RndNum 2 reads true: count drawn",
         {{"Number", 8}, {"Speed", 3}, {"RndNum", 2}},
         42,
         3,
         true,
         4},
        {"RndNum -1 reads true", {{"Number", 8}, {"Speed", 3}, {"RndNum", -1}}, 42, 3, true, 4},
    };
    for (const BallCase& c : cases) {
        FakeRecord record{c.values, {}};
        int draws = 0;
        // The draw stub counts its calls and returns 42, a value no row stores. A 42 in number can
        // therefore only come from a draw.
        BallSettings s = ReadBallSettings(record.Reader(), [&draws] {
            ++draws;
            return 42;
        });
        EXPECT_EQ(s.number, c.number) << c.what;
        EXPECT_EQ(s.speed, c.speed) << c.what;
        EXPECT_EQ(s.randomNumber, c.random) << c.what;
        // The draw must happen exactly once when RndNum reads true, and never otherwise.
        EXPECT_EQ(draws, c.random ? 1 : 0) << c.what;
        EXPECT_EQ(record.asked, FirstN(kBallOrder, c.reads)) << c.what;
        // None of these records holds Span, so it must stay false.
        EXPECT_FALSE(s.span) << c.what;
    }
}

// "Span", read last: a Boolean as "RndNum" is (any value but 0 reads true). A record without it
// reads every other value exactly as before; a failed read before it leaves it unread.
TEST(ReadBallSettings, SpanIsReadLastAndChangesNothingElse) {
    // Each row is read twice, without and with Span, to show that Span changes only its own field.
    const struct {
        const char* what;
        std::map<std::string, int> values; // without "Span"
        std::optional<int> span;           // empty: no "Span" in the record
        bool expected;
        size_t reads;
    } cases[] = {
        {"no Span", {{"Number", 30}, {"Speed", 12}, {"RndNum", 0}}, std::nullopt, false, 4},
        {"Span 0", {{"Number", 30}, {"Speed", 12}, {"RndNum", 0}}, 0, false, 4},
        {"Span 1", {{"Number", 30}, {"Speed", 12}, {"RndNum", 0}}, 1, true, 4},
        {"Span 2 reads true", {{"Number", 30}, {"Speed", 12}, {"RndNum", 0}}, 2, true, 4},
        {"Span -1 reads true", {{"Number", 30}, {"Speed", 12}, {"RndNum", 0}}, -1, true, 4},
        {"Span with a random count", {{"Number", 8}, {"Speed", 3}, {"RndNum", 1}}, 1, true, 4},
        {"Span with values out of range",
         {{"Number", 0}, {"Speed", 99}, {"RndNum", 0}},
         1,
         true,
         4},
        {"RndNum missing: Span unread", {{"Number", 30}, {"Speed", 12}}, 1, false, 3},
        {"Speed missing: Span unread", {{"Number", 30}, {"RndNum", 0}}, 1, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRecord without{c.values, {}};
        // The reading without Span is the baseline that the second reading must match in every
        // field but span.
        const BallSettings before = ReadBallSettings(without.Reader(), [] { return 42; });
        FakeRecord record{c.values, {}};
        if (c.span) {
            record.values["Span"] = *c.span;
        }
        const BallSettings s = ReadBallSettings(record.Reader(), [] { return 42; });
        EXPECT_EQ(s.span, c.expected);
        // Span is the fourth name asked. Rows whose earlier read fails stop before it, so a stored
        // Span 1 still reads false there.
        EXPECT_EQ(record.asked, FirstN(kBallOrder, c.reads));
        EXPECT_EQ(s.number, before.number);
        EXPECT_EQ(s.speed, before.speed);
        EXPECT_EQ(s.randomNumber, before.randomNumber);
        EXPECT_FALSE(before.span);
    }
}

// Each start draws from a new second's seed: over 5000 seeds every count from 1 to 50 comes up,
// the ends included, and nothing outside.
TEST(DrawRandomBallCount, StaysWithinOneToFifty) {
    // How often each count came up, keyed by count. Its size is the number of distinct counts.
    std::map<int, int> seen;
    for (unsigned seed = 0; seed < 5000; ++seed) {
        const int n = DrawRandomBallCountFromSeed(seed);
        ASSERT_GE(n, 1) << "seed " << seed;
        ASSERT_LE(n, 50) << "seed " << seed;
        ++seen[n];
    }
    // With every draw already checked to lie within 1 to 50, fifty distinct counts means each
    // count occurred.
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[50], 0);
}

// The count depends on the seed alone, not on what the C library's generator did before.
TEST(DrawRandomBallCount, DependsOnTheSeedAlone) {
    for (unsigned seed : {0u, 1u, 1234u, 1700000000u}) {
        SCOPED_TRACE(seed);
        const int first = DrawRandomBallCountFromSeed(seed);
        for (unsigned other : {seed + 1, seed ^ 0x5A5A5A5Au}) {
            // Disturbs the C library's shared generator with a different seed and seven draws. A
            // result that depended on generator state left by earlier calls would differ here.
            std::srand(other);
            for (int draw = 0; draw < 7; ++draw) {
                std::rand();
            }
            EXPECT_EQ(DrawRandomBallCountFromSeed(seed), first) << "after seed " << other;
        }
    }
}

// The production draw is the seeded draw for the current second.
TEST(DrawRandomBallCount, SeedsWithTheTimeInWholeSeconds) {
    // Reads the clock on both sides of the production draw. Only when both readings agree is the
    // seed known, so mismatched attempts are retried.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const int drawn = DrawRandomBallCount();
        if (std::time(nullptr) != before) {
            continue; // a second boundary fell in between; try again
        }
        EXPECT_EQ(drawn, DrawRandomBallCountFromSeed(static_cast<unsigned>(before)));
        return;
    }
    // Reached only when all five attempts straddled a second boundary.
    FAIL() << "the second changed during every attempt";
}

// ---- Dialog: all eight, no range check, all-read mark of the first seven ----

TEST(ReadDialogSettings, ReadsAllEightInOrderWithoutChecks) {
    // Number 0 and Speed 25 lie outside the scene's ranges, and RndNum 3 and Span 5 are non-zero.
    // They show the dialog reader keeps the stored values as they are.
    FakeRecord record{{{"Width", 1024},
                       {"Height", 768},
                       {"Freq", 60},
                       {"CDepth", 32},
                       {"Number", 0},
                       {"Speed", 25},
                       {"RndNum", 3},
                       {"Span", 5}},
                      {}};
    DialogSettings s = ReadDialogSettings(record.Reader());
    EXPECT_EQ(record.asked, kAllEight);
    EXPECT_EQ(s.mode.width, 1024);
    EXPECT_EQ(s.mode.height, 768);
    EXPECT_EQ(s.mode.frequency, 60);
    EXPECT_EQ(s.mode.bitsPerPixel, 32);
    EXPECT_EQ(s.number, 0); // no check: the track bar clamps
    EXPECT_EQ(s.speed, 25);
    EXPECT_TRUE(s.randomNumber);
    EXPECT_TRUE(s.span); // a Boolean: any value but 0
    EXPECT_TRUE(s.allRead);
}

TEST(ReadDialogSettings, StopsAtEachPossibleFailure) {
    const std::map<std::string, int> full = {{"Width", 800}, {"Height", 600}, {"Freq", 75},
                                             {"CDepth", 16}, {"Number", 30},  {"Speed", 12},
                                             {"RndNum", 1},  {"Span", 1}};
    // A default-constructed DialogSettings holds the values a field keeps when its read never
    // happens.
    const DialogSettings defaults;
    // Removes one name per pass, from Width to Span. For example, missing = 4 removes Number, so
    // five names are asked. The four display values are read, while number, speed and randomNumber
    // keep their defaults.
    for (size_t missing = 0; missing < kAllEight.size(); ++missing) {
        FakeRecord record{full, {}};
        record.values.erase(kAllEight[missing]);
        DialogSettings s = ReadDialogSettings(record.Reader());
        SCOPED_TRACE(kAllEight[missing] + " missing");
        EXPECT_EQ(record.asked, FirstN(kAllEight, missing + 1));
        // A record without "Span" is all read, as the records before it were.
        EXPECT_EQ(s.allRead, kAllEight[missing] == "Span");
        // Values before the failing one were read; it and the rest keep their defaults.
        EXPECT_EQ(s.mode.width, missing > 0 ? 800 : defaults.mode.width);
        EXPECT_EQ(s.mode.height, missing > 1 ? 600 : defaults.mode.height);
        EXPECT_EQ(s.mode.frequency, missing > 2 ? 75 : defaults.mode.frequency);
        EXPECT_EQ(s.mode.bitsPerPixel, missing > 3 ? 16 : defaults.mode.bitsPerPixel);
        EXPECT_EQ(s.number, missing > 4 ? 30 : defaults.number);
        EXPECT_EQ(s.speed, missing > 5 ? 12 : defaults.speed);
        // RndNum is stored as 1 and reached only when the missing name is Span.
        EXPECT_EQ(s.randomNumber, missing > 6);
        // Span is either the missing value or never reached.
        EXPECT_FALSE(s.span);
    }
}

TEST(ReadDialogSettings, DefaultsWithoutAnyValue) {
    FakeRecord record;
    DialogSettings s = ReadDialogSettings(record.Reader());
    EXPECT_EQ(s.mode.width, 0);
    EXPECT_EQ(s.number, 21);
    EXPECT_EQ(s.speed, 7);
    EXPECT_FALSE(s.randomNumber);
    EXPECT_FALSE(s.span);
    EXPECT_FALSE(s.allRead);
    EXPECT_EQ(record.asked.size(), 1u);
}

// ---- Dialog's OK: the writer ----

TEST(WriteDialogSettings, WritesEightInOrderAndStopsAtFirstFailure) {
    // Number 0 is outside the scene's range, yet the writer must store it unchanged.
    DialogSettings s;
    s.mode.width = 800;
    s.mode.height = 600;
    s.mode.frequency = 75;
    s.mode.bitsPerPixel = 16;
    s.number = 0;
    s.speed = 20;
    s.randomNumber = true;
    s.span = true;
    // A failAt of -1 lets every write succeed. Otherwise the callback refuses once written holds
    // failAt pairs, and since written then stops growing, it refuses every later call too. For
    // example, failAt 3 records Width, Height and Freq and refuses the rest, so the result must be
    // false.
    for (int failAt = -1; failAt < 8; ++failAt) {
        std::vector<std::pair<std::string, int>> written;
        bool ok = WriteDialogSettings(
            [&](const char* name, int value) {
                if (static_cast<int>(written.size()) == failAt) {
                    return false;
                }
                written.emplace_back(name, value);
                return true;
            },
            s);
        // RndNum and Span, both true, must be written as 1.
        const std::vector<std::pair<std::string, int>> all = {
            {"Width", 800}, {"Height", 600}, {"Freq", 75},  {"CDepth", 16},
            {"Number", 0},  {"Speed", 20},   {"RndNum", 1}, {"Span", 1}};
        SCOPED_TRACE(failAt);
        EXPECT_EQ(ok, failAt < 0);
        // The number of pairs expected: all eight on success, else the failAt pairs before the
        // first refusal.
        size_t n = failAt < 0 ? all.size() : static_cast<size_t>(failAt);
        const std::vector<std::pair<std::string, int>> expected(all.begin(), all.begin() + n);
        EXPECT_EQ(written, expected);
    }
}

} // namespace
