// The Linux display mode's command line and the window id in XSCREENSAVER_WINDOW: any argument
// vector (each word in a buffer of exactly its size, as the system passes them) and any value of
// the variable, or none. A command line taken as good holds options in their ranges and a window
// id that X can give; a window id read from text reads back from its own hexadecimal and decimal
// forms.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "x11/HackOptions.h"

namespace {

constexpr std::uint32_t LARGEST_X_WINDOW_ID = 0x1FFFFFFF;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A copy of the text in a buffer of exactly its size, terminating NUL included.
std::unique_ptr<char[]> ExactCopy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

// The id as the daemon writes it (0x1a2b3c), and in decimal.
std::vector<std::string> WrittenForms(std::uint32_t id) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(id));
    return {hex, std::to_string(id)};
}

void RequireWindowIdReadsBack(std::uint32_t id) {
    Require(id >= 1 && id <= LARGEST_X_WINDOW_ID);
    for (const std::string& form : WrittenForms(id)) {
        const std::optional<std::uint32_t> again = ParseWindowId(ExactCopy(form).get());
        Require(again && *again == id);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::unique_ptr<char[]> environmentWindow;
    if (input.ConsumeBool()) {
        environmentWindow = ExactCopy(input.ConsumeRandomLengthString(64));
        const std::optional<std::uint32_t> id = ParseWindowId(environmentWindow.get());
        if (id) {
            RequireWindowIdReadsBack(*id);
        }
    }
    std::vector<std::unique_ptr<char[]>> words;
    words.push_back(ExactCopy("zephirol"));
    while (input.remaining_bytes() > 0 && words.size() < 64) {
        words.push_back(ExactCopy(input.ConsumeRandomLengthString(64)));
    }
    std::vector<const char*> argv;
    for (const auto& word : words) {
        argv.push_back(word.get());
    }
    argv.push_back(nullptr);

    const AHackCommandLine line =
        ParseHackCommandLine(static_cast<int>(words.size()), argv.data(), environmentWindow.get());
    if (!line.error.empty()) {
        return 0;
    }
    const AHackOptions& o = line.options;
    Require(o.count >= MIN_NUMBER && o.count <= MAX_NUMBER);
    Require(o.speed >= MIN_SPEED && o.speed <= MAX_SPEED);
    if (o.window == wcWindowId) {
        RequireWindowIdReadsBack(o.windowId);
    } else {
        Require(o.windowId == 0);
    }
    const int balls = o.BallCount([] { return MAX_NUMBER; });
    Require(balls == (o.random ? MAX_NUMBER : o.count));
    return 0;
}
