/*
 * Tests the command-line parsing of Options and the robot choice in Configuration. A helper turns
 * a list of strings into an argv with a program name, so each case reads like a real command line.
 * The cases cover defaults, short and long forms, help, and errors, which are reported on stderr.
 * Team and host names must be plain names, and buildRobot accepts only exact scene paths. One
 * Options object is parsed several times, and each parse is expected to start from a clean state.
 */
#include <gtest/gtest.h>

#include "ClassException.h"
#include "configuration/Configuration.h"
#include "configuration/Options.h"
#include "core/BodyNames.h"

#include <string>
#include <vector>

using configuration::Options;

namespace {

// Parses an argument list given as strings.
Options::ParseResult parse(Options& opt, std::vector<std::string> args)
{
    // The program name becomes argv[0], as on a real command line.
    args.insert(args.begin(), "agent");
    std::vector<char*> argv;
    for (std::string& a : args) {
        // The pointers reach into args, which outlives the call. The null entry ends argv as in
        // main, and argc leaves it out.
        argv.push_back(&a[0]);
    }
    argv.push_back(nullptr);
    return opt.parseCmdLine(static_cast<int>(args.size()), argv.data(), false);
}

} // namespace

TEST(Options, Defaults)
{
    Options opt;
    ASSERT_EQ(parse(opt, {}), Options::PARSE_OK);
    EXPECT_EQ(opt.arg<std::string>("server"), "localhost");
    EXPECT_EQ(opt.arg<int>("port"), 3100);
    EXPECT_EQ(opt.arg<std::string>("teamname"), "Tarvik");
    EXPECT_EQ(opt.arg<unsigned int>("unum"), 0u);
    EXPECT_EQ(opt.arg<std::string>("formation_conf"), "formation.conf");
    EXPECT_EQ(opt.count("offclient"), 0);
    EXPECT_EQ(opt.count("help"), 0);
    // port counts once even when it is not given, because it has a default; offclient and help
    // count 0 here.
    EXPECT_EQ(opt.count("port"), 1);
}

TEST(Options, ShortAndLongForms)
{
    Options opt;
    ASSERT_EQ(parse(opt, {"-u", "3", "-t", "Blue", "-p", "3200", "-o"}), Options::PARSE_OK);
    EXPECT_EQ(opt.arg<unsigned int>("unum"), 3u);
    EXPECT_EQ(opt.arg<std::string>("teamname"), "Blue");
    EXPECT_EQ(opt.arg<int>("port"), 3200);
    EXPECT_EQ(opt.count("offclient"), 1);

    // The same Options object is parsed again. offclient, given in the first call, is absent here
    // and counts 0, so values do not carry over.
    ASSERT_EQ(parse(opt, {"--server", "srv.example", "--port=0", "--formation_conf", "f.conf", "--unum", "11"}),
              Options::PARSE_OK);
    EXPECT_EQ(opt.arg<std::string>("server"), "srv.example");
    EXPECT_EQ(opt.arg<int>("port"), 0);
    EXPECT_EQ(opt.arg<std::string>("formation_conf"), "f.conf");
    EXPECT_EQ(opt.arg<unsigned int>("unum"), 11u);
    EXPECT_EQ(opt.count("offclient"), 0);
}

TEST(Options, HelpAndParseErrors)
{
    Options opt;
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse(opt, {"--help"}), Options::PARSE_HELP);
    // -h wins even after other options, and help writes nothing to stderr.
    EXPECT_EQ(parse(opt, {"-u", "2", "-h"}), Options::PARSE_HELP);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // The cases are an unknown option, a non-numeric port, a missing value, a stray positional, a
    // port too large for an int, and help followed by an unknown option, where the error wins over
    // help.
    const std::vector<std::vector<std::string>> bad = {{"--bogus"}, {"-p", "x"},           {"-u"},
                                                       {"extra"},   {"-p", "99999999999"}, {"--help", "--bogus"}};
    for (const auto& args : bad) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse(opt, args), Options::PARSE_ERROR) << args[0];
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find(" Options::parseCmdLine"), 0u) << err;
        EXPECT_EQ(err.back(), '\n');
        // After an error, not even the defaulted port is set.
        EXPECT_EQ(opt.count("port"), 0) << "no option has a value after an error";
    }
}

TEST(Options, TeamNameAndHostMustBePlainNames)
{
    struct Case
    {
        const char* name;
        bool plain;
    };
    // Letters, digits, _, - and . pass. An empty name, any "..", a space, a slash, a bracket, a
    // semicolon, a tab or a non-ASCII byte is refused.
    const Case cases[] = {
        {"Tarvik", true},     {"team_2-b.x", true},
        {"127.0.0.1", true},  {"a.b", true},
        {"", false},          {"..", false},
        {"a..b", false},      {"../x", false},
        {"a/b", false},       {"a b", false},
        {"x)(say hi", false}, {"a;b", false},
        {"tab\tx", false},    {"\xc3\xa9quipe", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Options::isPlainName(c.name), c.plain) << c.name;
        Options opt;
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse(opt, {"-t", c.name}) == Options::PARSE_OK, c.plain) << c.name;
        // The team name (-t) and the server host (-s) go through the same check, and each refusal
        // writes "is refused" to stderr.
        EXPECT_EQ(parse(opt, {"-s", c.name}) == Options::PARSE_OK, c.plain) << c.name;
        const std::string err = testing::internal::GetCapturedStderr();
        if (!c.plain) {
            EXPECT_NE(err.find("is refused"), std::string::npos) << err;
        }
    }
}

TEST(Configuration, RobotModelsByScenePath)
{
    configuration::Configuration::buildRobot("rsg/agent/nao/nao.rsg");
    // The known scene path installs a model with 22 hinge joint effectors.
    EXPECT_EQ(core::BodyNames::current().hingeJointEffectors.size(), 22u);

    // Matching is exact: a case change, a trailing space, an empty path or a bare name is refused
    // with a ClassException.
    for (const char* bad : {"rsg/agent/nao/NAO.rsg", "rsg/agent/nao/nao.rsg ", "", "nao"}) {
        testing::internal::CaptureStdout();
        try {
            configuration::Configuration::buildRobot(bad);
            ADD_FAILURE() << bad;
        } catch (const ClassException<configuration::Configuration>& e) {
            // The message has no space before "is not support!", and stdout starts with the
            // namespace tag.
            EXPECT_EQ(std::string(e.what()).find(std::string("The robot ") + bad + "is not support!: "), 0u);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout().find("namespace configurationThe robot "), 0u);
    }
    // Puts the Nao names back, since buildRobot changes the current body names that other tests
    // read.
    core::BodyNames::install(core::BodyNames::nao());
}
