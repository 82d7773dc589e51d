/*
 * Defines the agent's command-line options with Boost.Program_options, parses them into a stored
 * variables map and accepts a team name and server host only when they are plain names. The
 * constructor adds the generic options to two sets: the parsed set, which also takes the hidden
 * ones, and the visible set. parseCmdLine fills mVm, and count and arg then read from it, so
 * parseCmdLine has to run before arg is used.
 */
#include "configuration/Options.h"

#include <cstdlib>
#include <exception>
#include <iostream>

namespace po = boost::program_options;

namespace configuration {

namespace {
// The platform's name for the local machine.
const char* const default_server = "localhost";
} // namespace

Options::Options()
    : mGenOpts(new po::options_description("Generic Options")), mPosOpts(new po::positional_options_description()),
      mHiddenOpts(new po::options_description("Hidden Options")), mCmdOpts(new po::options_description()),
      mVisibleOpts(new po::options_description("lorvane Options"))
{
    // Every option but help and offclient has a default, so after PARSE_OK count() is 1 for each
    // of them even when it was not given.
    mGenOpts->add_options()("help,h", "Print this message and exit.")(
        "server,s", po::value<std::string>()->default_value(default_server), "Specify the host of server.")(
        "port,p", po::value<int>()->default_value(3100), "Specify the port number of server.")(
        "teamname,t", po::value<std::string>()->default_value("Tarvik"), "Specify the teamname of agent.")(
        "unum,u", po::value<unsigned int>()->default_value(0), "Specify the unum of agent.")(
        "formation_conf,f", po::value<std::string>()->default_value("formation.conf"),
        "Specify the formation config file.")("offclient,o", "offclient mode switch.");
    // mCmdOpts is the set parseCmdLine reads; mVisibleOpts leaves the hidden options out.
    mCmdOpts->add(*mGenOpts).add(*mHiddenOpts);
    mVisibleOpts->add(*mGenOpts);
}

// For example "team-1" and "my.host" pass, "a/b" fails the character check and "a..b" fails the
// ".." check.
bool Options::isPlainName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos) {
        return false;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

Options::ParseResult Options::parseCmdLine(int argc, char** argv, bool exitOnHelp)
{
    // Cleared first so that every return other than PARSE_OK or PARSE_HELP leaves no option with a
    // value.
    mVm.clear();
    try {
        // Parsed into a local map and swapped into mVm only after the checks, so a refused name
        // leaves mVm empty.
        po::variables_map vm;
        po::store(po::command_line_parser(argc, argv).options(*mCmdOpts).positional(*mPosOpts).run(), vm);
        po::notify(vm);
        if (vm.count("help")) {
            if (exitOnHelp) {
                // Exits without printing the options.
                std::exit(0);
            }
            mVm.swap(vm);
            return PARSE_HELP;
        }
        // The team name and the host become parts of the message-log path
        // and the team name part of the init command: only plain names.
        const std::string team = vm["teamname"].as<std::string>();
        if (!isPlainName(team)) {
            std::cerr << " Options::parseCmdLine the team name '" << team
                      << "' is refused (letters, digits, '.', '_' and '-' only, no \"..\")" << std::endl;
            return PARSE_ERROR;
        }
        const std::string host = vm["server"].as<std::string>();
        if (!isPlainName(host)) {
            std::cerr << " Options::parseCmdLine the server host '" << host
                      << "' is refused (letters, digits, '.', '_' and '-' only, no \"..\")" << std::endl;
            return PARSE_ERROR;
        }
        mVm.swap(vm);
    } catch (const std::exception& e) {
        // Unknown options, missing values and values that do not convert to the option's type end
        // here.
        std::cerr << " Options::parseCmdLine" << e.what() << std::endl;
        return PARSE_ERROR;
    }
    return PARSE_OK;
}

int Options::count(const std::string& name) const
{
    // The map's count is 0 or 1 for a name.
    return static_cast<int>(mVm.count(name));
}

} // namespace configuration
