#ifndef PERCEPTION_MESSAGEREADER_H
#define PERCEPTION_MESSAGEREADER_H

#include <sexp.h>

#include <string>

namespace perception {

/**
 * Splits one server message into its top-level S-expressions.
 *
 * Messages made only of plain atoms, blanks and balanced parentheses go
 * through sfsexp's incremental parser. sfsexp gives quotes, backslashes and
 * ';' a meaning of their own, and a player's say text (heard by everyone,
 * opponents included) may hold them; such a message is tokenised here
 * instead, treating every character other than white space and parentheses
 * as part of an atom, so that a hear text can never swallow the lists after
 * it. A top-level list deeper than max_depth levels or with more than
 * max_nodes elements is skipped with one line on standard error.
 */
class MessageReader
{
public:
    static const unsigned int max_depth = 32;
    static const unsigned int max_nodes = 4096;
    /** sfsexp's first buffer of an atom and its growth, in bytes */
    static const std::size_t atom_buffer_start = 24;
    static const std::size_t atom_buffer_grow = 32;

    /**
     * Reads @p msg in place: the message must outlive the reader.
     * @p forceTokeniser: always use the own tokeniser (tests compare both ways).
     */
    explicit MessageReader(const std::string& msg, bool forceTokeniser = false);
    ~MessageReader();
    MessageReader(const MessageReader&) = delete;
    MessageReader& operator=(const MessageReader&) = delete;

    /**
     * The next complete top-level list (or, through sfsexp, atom); null when
     * none is left. An unfinished last list is ignored. The caller frees the
     * result with destroy_sexp.
     */
    sexp_t* next();

    /** True when the message goes through sfsexp. */
    bool usesSfsexp() const { return mCont != nullptr; }

private:
    sexp_t* nextTokenised();

    const std::string& mText;
    pcont_t* mCont;
    std::string::size_type mPos;
};

} // namespace perception

#endif
