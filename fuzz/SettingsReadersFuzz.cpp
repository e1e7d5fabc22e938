// The settings record's readers against whatever the registry hands back for each value: the
// registry class (settings/Registry_win.h) turns a missing value, one of another type than
// REG_DWORD and one of another length than four bytes into an empty read, and any four bytes of a
// REG_DWORD into an integer of any sign. Each read here takes the next answer from the input.
// Whatever the answers, every reader reads its values in its order and stops at the first failed
// read, the ball settings stay in their ranges, and what the dialog reads it writes back and
// reads again unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "settings/SettingsReaders.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A settings key made of the input: each read is answered from the next bytes, and every name
// asked for is recorded.
class AFuzzedKey {
public:
    explicit AFuzzedKey(FuzzedDataProvider& input) : input(input) {}

    std::optional<int> Read(const char* name) {
        names.push_back(name);
        answered.push_back(std::nullopt);
        if (input.ConsumeBool()) {
            return std::nullopt; // missing, not REG_DWORD, or not four bytes long
        }
        answered.back() = input.ConsumeIntegral<int>();
        return answered.back();
    }
    SettingsValueReader Reader() {
        return [this](const char* name) { return Read(name); };
    }

    std::vector<std::string> names;
    std::vector<std::optional<int>> answered;

private:
    FuzzedDataProvider& input;
};

// The names read are the first of `order`, and the reads stopped at the first failed one (or
// read all). Returns how many reads succeeded.
std::size_t RequireReadInOrder(const AFuzzedKey& key, const std::vector<const char*>& order) {
    Require(!key.names.empty() && key.names.size() <= order.size());
    for (std::size_t i = 0; i < key.names.size(); ++i) {
        Require(key.names[i] == order[i]);
        const bool last = i + 1 == key.names.size();
        Require(key.answered[i].has_value() || last); // nothing read after a failure
    }
    const bool allRead = key.names.size() == order.size() && key.answered.back().has_value();
    return allRead ? order.size() : key.names.size() - 1;
}

void CheckDisplaySettings(FuzzedDataProvider& input) {
    AFuzzedKey key(input);
    const DisplaySettings s = ReadDisplaySettings(key.Reader());
    const std::size_t read =
        RequireReadInOrder(key, {VALUE_WIDTH, VALUE_HEIGHT, VALUE_FREQ, VALUE_CDEPTH});
    Require(s.allRead == (read == 4));
    const int fields[4] = {s.mode.width, s.mode.height, s.mode.frequency, s.mode.bitsPerPixel};
    for (std::size_t i = 0; i < 4; ++i) {
        Require(fields[i] == (i < read ? *key.answered[i] : 0)); // a value not read stays 0
    }
    Require(DisplaySettingsUsable(s) ==
            (s.allRead && fields[0] != 0 && fields[1] != 0 && fields[2] != 0 && fields[3] != 0));
}

void CheckBallSettings(FuzzedDataProvider& input) {
    AFuzzedKey key(input);
    const int drawn = DrawRandomBallCountFromSeed(input.ConsumeIntegral<unsigned>());
    Require(drawn >= MIN_NUMBER && drawn <= MAX_NUMBER);
    int draws = 0;
    const BallSettings s = ReadBallSettings(key.Reader(), [&] {
        ++draws;
        return drawn;
    });
    const std::size_t read =
        RequireReadInOrder(key, {VALUE_NUMBER, VALUE_SPEED, VALUE_RNDNUM, VALUE_SPAN});
    Require(s.number >= MIN_NUMBER && s.number <= MAX_NUMBER);
    Require(s.speed >= MIN_SPEED && s.speed <= MAX_SPEED);
    Require(s.randomNumber == (read >= 3 && *key.answered[2] != 0));
    Require(s.span == (read == 4 && *key.answered[3] != 0));
    Require(draws == (s.randomNumber ? 1 : 0));
    if (read >= 1 && !s.randomNumber) {
        const int stored = *key.answered[0];
        const bool inRange = stored >= MIN_NUMBER && stored <= MAX_NUMBER;
        Require(s.number == (inRange ? stored : DEFAULT_NUMBER));
    }
}

void CheckDialogSettings(FuzzedDataProvider& input) {
    AFuzzedKey key(input);
    const DialogSettings s = ReadDialogSettings(key.Reader());
    const std::size_t read =
        RequireReadInOrder(key, {VALUE_WIDTH, VALUE_HEIGHT, VALUE_FREQ, VALUE_CDEPTH, VALUE_NUMBER,
                                 VALUE_SPEED, VALUE_RNDNUM, VALUE_SPAN});
    Require(s.allRead == (read >= 7)); // "Span" plays no part in it
    Require(s.span == (read == 8 && *key.answered[7] != 0));

    // What the dialog's OK writes, read again by the dialog.
    std::map<std::string, int> stored;
    Require(WriteDialogSettings(
        [&](const char* name, int value) { return stored.emplace(name, value).second; }, s));
    Require(stored.size() == 8);
    const DialogSettings again = ReadDialogSettings([&](const char* name) -> std::optional<int> {
        auto value = stored.find(name);
        return value != stored.end() ? std::optional<int>(value->second) : std::nullopt;
    });
    Require(again.allRead);
    Require(again.mode.width == s.mode.width && again.mode.height == s.mode.height &&
            again.mode.frequency == s.mode.frequency &&
            again.mode.bitsPerPixel == s.mode.bitsPerPixel && again.number == s.number &&
            again.speed == s.speed && again.randomNumber == s.randomNumber && again.span == s.span);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        CheckDisplaySettings(input);
        break;
    case 1:
        CheckBallSettings(input);
        break;
    default:
        CheckDialogSettings(input);
        break;
    }
    return 0;
}
