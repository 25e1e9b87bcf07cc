// The manual page and --help tell the same story: every option --help
// lists is described under OPTIONS in the manual, and every option there is
// one --help lists; the manual names the version the program reports and
// every exit status the program leaves with.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scratch/scratch_folder.hpp"
#include "tests/stress/process.hpp"

namespace {

// The options a --help listing starts its lines with: "-h,--help", "--speed pc|at|host".
std::set<std::string> help_options(const std::string& help)
{
    std::set<std::string> options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        const auto start = line.find_first_not_of(' ');
        if (start == std::string::npos || line[start] != '-') continue;
        std::istringstream names(line.substr(start, line.find(' ', start) - start));
        for (std::string name; std::getline(names, name, ',');) options.insert(name);
    }
    return options;
}

std::string section(const std::string& manual, const std::string& title)
{
    const auto start = manual.find("\n.SH " + title + "\n");
    if (start == std::string::npos) return {};
    const auto end = manual.find("\n.SH ", start + 1);
    return manual.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The options a line of roff names: words like -h or --speed that stand at the
// line's start or after a space or a quote, with roff's \- read as a hyphen.
std::vector<std::string> options_named_in(std::string line)
{
    for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at)) line.erase(at, 1);
    std::vector<std::string> options;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] != '-' || (at > 0 && line[at - 1] != ' ' && line[at - 1] != '"')) continue;
        std::size_t end = at + (at + 1 < line.size() && line[at + 1] == '-' ? 2 : 1);
        if (end >= line.size() || !std::islower(static_cast<unsigned char>(line[end]))) continue;
        while (end < line.size() && (std::islower(static_cast<unsigned char>(line[end])) || line[end] == '-')) ++end;
        options.push_back(line.substr(at, end - at));
        at = end;
    }
    return options;
}

// The options the manual's OPTIONS section gives a paragraph: the tag line after each .TP.
std::set<std::string> manual_options(const std::string& manual)
{
    std::set<std::string> options;
    std::istringstream lines(section(manual, "OPTIONS"));
    bool tag = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == ".TP") {
            tag = true;
            continue;
        }
        if (!tag) continue;
        tag = false;
        for (const std::string& option : options_named_in(line)) options.insert(option);
    }
    return options;
}

TEST(Manual, DescribesEveryOptionOfTheHelpAndNoOther)
{
    const stress::Outcome help = stress::run({"--help"}, tests::ScratchFolder("manual-help").path());
    ASSERT_EQ(help.exit_status, 0);
    const std::string manual = stress::read_file(HGCDEMO_MANUAL);
    ASSERT_FALSE(manual.empty()) << HGCDEMO_MANUAL;

    const std::set<std::string> in_help = help_options(help.out), in_manual = manual_options(manual);
    ASSERT_TRUE(in_help.contains("--help") && in_help.contains("--speed")) << help.out;
    for (const std::string& option : in_help) EXPECT_TRUE(in_manual.contains(option)) << option << " is not in the manual";
    for (const std::string& option : in_manual) EXPECT_TRUE(in_help.contains(option)) << option << " is not in --help";
}

TEST(Manual, NamesTheVersionAndTheExitStatuses)
{
    const std::string manual = stress::read_file(HGCDEMO_MANUAL);
    EXPECT_NE(manual.find("\"hgcdemo " HGCDEMO_VERSION "\""), std::string::npos) << "the .TH line names another version";
    const std::string statuses = section(manual, "EXIT STATUS");
    for (const char* status : {"\n.B 0\n", "\n.B 2\n", "\n.B 3\n", "\n.B 128+N\n"})
        EXPECT_NE(statuses.find(status), std::string::npos) << "no exit status" << status;
    for (const char* key : {"F11", "F12", "Pause", "Right Ctrl+Enter", "Right Ctrl+P", "Right Ctrl+H", "Right Ctrl+1",
                            "Ctrl+C"})
        EXPECT_NE(section(manual, "KEYS").find(key), std::string::npos) << key << " is not under KEYS";
}

}  // namespace
