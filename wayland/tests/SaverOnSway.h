// The fixture of the tests on a headless sway: sway with the outputs a case asks for,
// zephirol-wayland on it, and what a case looks for in an output's picture.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "wayland/tests/HeadlessSway.h"
#include "wayland/tests/SaverProcess.h"

class SaverOnSway : public ::testing::Test {
protected:
    void TearDown() override { StopAll(); }
    // Ends the program if it still runs (SIGTERM, then the harness's SIGKILL), then sway, which
    // must leave nothing behind.
    void StopAll();

    // Starts sway with outputs of these sizes, HEADLESS-1, HEADLESS-2, ... in order, and a
    // keyboard at rest, and learns the colour of its empty desktop; false, with a failure, when
    // it cannot.
    bool StartSway(const std::vector<std::pair<int, int>>& sizes);
    // Starts a sway whose `outputs` outputs, WL-1, WL-2, ..., of `width` × `height` each, are
    // windows on a host sway: such outputs can also be removed during a run.
    bool StartNestedSway(int outputs, int width, int height);
    // Starts the program and waits until each of `outputs` has traced its first frame; false,
    // with a failure, when it does not.
    bool StartSaver(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& outputs,
                    const std::map<std::string, std::string>& environment = {});

    // Waits until the compositor has given `device` ("keyboard" or "pointer") to the program's
    // surface on `output` (empty: on any), so that input sent next reaches it; false, with a
    // failure, when not.
    bool Focused(const std::string& device, const std::string& output = "");

    // The picture of `output` once it shows balls of all four colours and no desktop (the
    // program's surface covers the whole output); empty, with a failure, when it does not.
    std::optional<ACensus> Balls(const std::string& output);
    // Whether `output`'s picture changes from `before`: the balls move.
    bool Moving(const std::string& output, const ACensus& before);
    // Expects the program still to run after the next frame it traces on `output` (something it
    // ignores has reached it by then).
    void ExpectRunsOn(const std::string& output);
    // Expects the program to end by itself with `code`.
    void ExpectEndsWith(int code);

    // Learns the colour sway shows on `output` where no surface is.
    bool LearnDesktop(const std::string& output);

    std::unique_ptr<AHeadlessSway> host; // a nested sway's
    std::unique_ptr<AHeadlessSway> sway;
    std::unique_ptr<ASaverProcess> saver;
    std::uint32_t desktop = 0; // the colour sway shows where no surface is
};
