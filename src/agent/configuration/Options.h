#ifndef CONFIGURATION_OPTIONS_H
#define CONFIGURATION_OPTIONS_H

#include <boost/program_options.hpp>
#include <boost/shared_ptr.hpp>
#include <string>

namespace configuration {

/** The command line of the agent. */
class Options
{
public:
    /** How parseCmdLine ended. */
    enum ParseResult
    {
        PARSE_OK = 0,   ///< every option read and checked
        PARSE_HELP = 1, ///< "help" was given: the program ends with status 0
        PARSE_ERROR = 2 ///< the command line could not be used (message already written)
    };

    Options();

    /**
     * Parses and stores the arguments. An option "help" ends the program at
     * once with status 0 (nothing printed) unless @p exitOnHelp is false, in
     * which case PARSE_HELP is returned. A command line that does not parse,
     * or a team name or server host that is not a plain name, gives one line
     * on standard error and PARSE_ERROR; no option has a value then.
     */
    ParseResult parseCmdLine(int argc, char** argv, bool exitOnHelp = true);

    void greetings() const {}

    /** 1 when the option has a value (given or defaulted), 0 otherwise. */
    int count(const std::string& name) const;

    /** The value of option @p name (std::string, int or unsigned int). */
    template <class T>
    T arg(const std::string& name) const
    {
        return mVm[name].as<T>();
    }

    /**
     * True when @p name may become part of a file path or a command:
     * non-empty, only letters, digits, '.', '_' and '-', and no "..".
     */
    static bool isPlainName(const std::string& name);

private:
    boost::shared_ptr<boost::program_options::options_description> mGenOpts;
    boost::shared_ptr<boost::program_options::positional_options_description> mPosOpts;
    boost::shared_ptr<boost::program_options::options_description> mHiddenOpts;
    boost::shared_ptr<boost::program_options::options_description> mCmdOpts;
    boost::shared_ptr<boost::program_options::options_description> mVisibleOpts;
    boost::program_options::variables_map mVm;
};

} // namespace configuration

#endif
