// xscreensaver-settings builds its page for the display mode from zephirol.xml and leaves an
// option off the command line when it equals the file's default: the file's defaults, ranges and
// options must be the program's own.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "x11/HackOptions.h"

namespace {

using AAttributes = std::map<std::string, std::string>;

std::string ReadSettingsFile() {
    // A file that fails to open leaves the string empty, which the first test reports together
    // with the path.
    std::ifstream file(SETTINGS_XML);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The attributes of every element of this name (elements may span lines).
std::vector<AAttributes> Elements(const std::string& xml, const std::string& name) {
    std::vector<AAttributes> found;
    // The body stops at the first '>', so elements spanning lines still match; a trailing '/' ends
    // up in the body but is ignored by the attribute pattern.
    const std::regex element("<" + name + "\\s([^>]*)/?>");
    const std::regex attribute("([A-Za-z_-]+)=\"([^\"]*)\"");
    for (auto e = std::sregex_iterator(xml.begin(), xml.end(), element);
         e != std::sregex_iterator(); ++e) {
        const std::string body = (*e)[1];
        AAttributes attributes;
        for (auto a = std::sregex_iterator(body.begin(), body.end(), attribute);
             a != std::sregex_iterator(); ++a) {
            // A repeated attribute keeps its last value.
            attributes[(*a)[1]] = (*a)[2];
        }
        found.push_back(attributes);
    }
    return found;
}

AHackOptions Options(const std::vector<std::string>& words) {
    // Slot zero is the program name; the pointers stay valid while words lives.
    std::vector<const char*> argv{"zephirol"};
    for (const std::string& w : words) {
        argv.push_back(w.c_str());
    }
    const AHackCommandLine result =
        ParseHackCommandLine(static_cast<int>(argv.size()), argv.data(), nullptr);
    // Any parse error fails the test, but the options are still returned.
    EXPECT_EQ(result.error, "");
    return result.options;
}

int Value(const AHackOptions& options, const std::string& id) {
    // Any id other than "count" reads speed; callers assert the id first.
    return id == "count" ? options.count : options.speed;
}

TEST(SettingsFile, NamesTheProgramAndDrawsOnTheDaemonsWindow) {
    const std::string xml = ReadSettingsFile();
    ASSERT_FALSE(xml.empty()) << SETTINGS_XML;
    const auto screensaver = Elements(xml, "screensaver");
    ASSERT_EQ(screensaver.size(), 1u);
    EXPECT_EQ(screensaver[0].at("name"), "zephirol");
    EXPECT_EQ(screensaver[0].at("_label"), "Zephirol");
    const auto command = Elements(xml, "command");
    ASSERT_EQ(command.size(), 1u);
    // The whole arg attribute is passed as a single word and must select drawing on the root
    // window.
    EXPECT_EQ(Options({command[0].at("arg")}).window, wcRoot);
}

TEST(SettingsFile, SlidersHaveTheProgramsDefaultsAndRanges) {
    const auto numbers = Elements(ReadSettingsFile(), "number");
    ASSERT_EQ(numbers.size(), 2u);
    const AHackOptions defaults = Options({});
    for (const AAttributes& n : numbers) {
        const std::string id = n.at("id");
        SCOPED_TRACE(id);
        ASSERT_TRUE(id == "count" || id == "speed");
        const std::string arg = n.at("arg");
        ASSERT_EQ(arg, "--" + id + " %");
        // Drops the trailing " %", so "--count %" becomes "--count".
        const std::string option = arg.substr(0, arg.size() - 2);
        const int low = std::stoi(n.at("low")), high = std::stoi(n.at("high"));
        const int fileDefault = std::stoi(n.at("default"));
        EXPECT_EQ(fileDefault, Value(defaults, id)) << "left off, it must mean the same";
        EXPECT_EQ(Value(Options({option, n.at("default")}), id), fileDefault);
        // The slider's ends are the program's: beyond them the program stops at the same ends.
        EXPECT_EQ(Value(Options({option, std::to_string(low)}), id), low);
        // With low 1, "--count 0" must parse to 1: the program clamps at the slider's end.
        EXPECT_EQ(Value(Options({option, std::to_string(low - 1)}), id), low);
        EXPECT_EQ(Value(Options({option, std::to_string(high)}), id), high);
        EXPECT_EQ(Value(Options({option, std::to_string(high + 1)}), id), high);
    }
}

// Each check box is off unless ticked, and ticked gives its option.
TEST(SettingsFile, CheckBoxesAreOffUnlessTicked) {
    const auto booleans = Elements(ReadSettingsFile(), "boolean");
    ASSERT_EQ(booleans.size(), 2u);
    // Order matters: random is expected first, span second.
    EXPECT_EQ(booleans[0].at("id"), "random");
    EXPECT_EQ(booleans[1].at("id"), "span");
    EXPECT_EQ(booleans[1].at("_label"), "One scene across all monitors");
    for (const auto& box : booleans) {
        SCOPED_TRACE(box.at("id"));
        EXPECT_EQ(box.count("arg-unset"), 0u) << "unticked adds nothing: off by default";
    }
    EXPECT_FALSE(Options({}).random);
    EXPECT_FALSE(Options({}).span);
    EXPECT_TRUE(Options({booleans[0].at("arg-set")}).random);
    EXPECT_TRUE(Options({booleans[1].at("arg-set")}).span);
    // Ticking span must not also turn random on.
    EXPECT_FALSE(Options({booleans[1].at("arg-set")}).random);
}

} // namespace
