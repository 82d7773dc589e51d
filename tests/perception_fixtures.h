#ifndef LORVANE_TESTS_PERCEPTION_FIXTURES_H
#define LORVANE_TESTS_PERCEPTION_FIXTURES_H

// Helpers of the perception tests: S-expression trees of message texts and
// the recorded server messages of the shared fixtures folder.

#include <sexp.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace perception_test {

/// every complete top-level expression of a message text, freed on
/// destruction
class ParsedMessage
{
public:
    explicit ParsedMessage(const std::string& text) : mBuffer(text.begin(), text.end())
    {
        mBuffer.push_back('\0');
        pcont_t* cc = init_continuation(mBuffer.data());
        if (cc == nullptr)
            return;
        while (sexp_t* sx = iparse_sexp(mBuffer.data(), text.size(), cc))
            mTop.push_back(sx);
        destroy_continuation(cc);
    }

    ~ParsedMessage()
    {
        for (sexp_t* sx : mTop)
            destroy_sexp(sx);
    }

    ParsedMessage(const ParsedMessage&) = delete;
    ParsedMessage& operator=(const ParsedMessage&) = delete;

    const std::vector<sexp_t*>& top() const { return mTop; }
    size_t size() const { return mTop.size(); }
    const sexp_t* operator[](size_t i) const { return mTop[i]; }
    /// the first top-level expression
    const sexp_t* front() const { return mTop.at(0); }

    /// the top-level lists headed by this tag
    std::vector<const sexp_t*> lists(const char* tag) const
    {
        std::vector<const sexp_t*> found;
        for (const sexp_t* sx : mTop) {
            if (sx->ty == SEXP_LIST && sx->list != nullptr && sx->list->ty == SEXP_VALUE &&
                sx->list->val != nullptr && std::strcmp(sx->list->val, tag) == 0)
                found.push_back(sx);
        }
        return found;
    }

    /// the element after the tag of the first list with this tag, or null
    const sexp_t* afterTag(const char* tag) const
    {
        const std::vector<const sexp_t*> found = lists(tag);
        return found.empty() ? nullptr : found.front()->list->next;
    }

    /// the element after the tag of the first top-level list
    const sexp_t* first() const
    {
        if (mTop.empty() || mTop.front()->ty != SEXP_LIST || mTop.front()->list == nullptr)
            return nullptr;
        return mTop.front()->list->next;
    }

private:
    std::vector<char> mBuffer;
    std::vector<sexp_t*> mTop;
};

inline std::string fixturePath(const std::string& name)
{
    return std::string(LORVANE_SHARED_DIR) + "/fixtures/" + name;
}

/// the lines of a recorded message log
inline std::vector<std::string> fixtureLines(const std::string& name)
{
    std::vector<std::string> lines;
    std::ifstream in(fixturePath(name).c_str());
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

/// the logs of agent messages
inline std::vector<std::string> agentLogs()
{
    return {"server-messages-nao.log", "server-messages-2agents-left.log", "server-messages-2agents-right.log",
            "server-messages-ball.log"};
}

/// the text of an atom, or "" for anything else
inline std::string atomText(const sexp_t* node)
{
    if (node == nullptr || node->ty != SEXP_VALUE || node->val == nullptr)
        return std::string();
    return node->val;
}

} // namespace perception_test

#endif
