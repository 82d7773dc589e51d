#include "perception/MessageReader.h"

#include "perception/Diagnostics.h"

#include <iostream>
#include <vector>

namespace perception {

namespace {

bool isBlank(unsigned char c)
{
    return c <= ' ' || c == 0x7f;
}

// How sfsexp reads a character: the classes of the check below.
enum CharClass : unsigned char
{
    OTHER,        // a character that sfsexp gives a meaning of its own
    PLAIN,        // read as a plain atom character in every position
    SFSEXP_BLANK, // white space to sfsexp
    OPEN,         // '('
    CLOSE         // ')'
};

struct CharClasses
{
    unsigned char of[256] = {};
    constexpr CharClasses()
    {
        for (int i = 0; i < 256; ++i) {
            const unsigned char c = static_cast<unsigned char>(i);
            const bool plain =
                c != '\\' && c != ';' && ((c >= '*' && c <= '~') || c > 127 || c == '!' || (c >= '#' && c <= '&'));
            of[i] = plain                                               ? PLAIN
                    : (c == ' ' || c == '\t' || c == '\n' || c == '\r') ? SFSEXP_BLANK
                    : c == '('                                          ? OPEN
                    : c == ')'                                          ? CLOSE
                                                                        : OTHER;
        }
    }
};

constexpr CharClasses char_classes;

// How a character moves the depth of lists in isPlainShort: a character
// that is neither plain nor blank nor a parenthesis jumps far beyond any
// depth allowed, so one test after each step catches it, a list too deep and
// a ')' without its '(' (the depth wraps round below zero).
struct DepthSteps
{
    int of[256] = {};
    constexpr DepthSteps()
    {
        const int refused = 1 << 20; // more than any text of max_nodes characters can take back
        for (int i = 0; i < 256; ++i) {
            const unsigned char k = char_classes.of[i];
            of[i] = k == OPEN ? 1 : k == CLOSE ? -1 : k == OTHER ? refused : 0;
        }
    }
};

constexpr DepthSteps depth_steps;

// isPlain for a text of at most max_nodes characters: every node of a list
// takes a character of its own (its '(' or the atom's first), so no list of
// such a text can have too many; only the characters and the depth are left
// to check.
bool isPlainShort(const std::string& text)
{
    int depth = 0;
    for (const char ch : text) {
        depth += depth_steps.of[static_cast<unsigned char>(ch)];
        if (static_cast<unsigned int>(depth) > MessageReader::max_depth) {
            return false;
        }
    }
    return true;
}

// Whether sfsexp reads @p text exactly as the tokeniser does: only plain
// characters, no ')' without its '(', and no list too deep or too long.
bool isPlain(const std::string& text)
{
    if (text.size() <= MessageReader::max_nodes) {
        return isPlainShort(text);
    }
    unsigned int depth = 0;
    unsigned int nodes = 0;
    bool inAtom = false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = p + text.size();
    while (p < end) {
        const unsigned char c = *p++;
        if (c == '(') {
            ++depth;
            ++nodes;
            inAtom = false;
            if (depth > MessageReader::max_depth || nodes > MessageReader::max_nodes) {
                return false;
            }
        } else if (c == ')') {
            if (depth == 0) {
                return false;
            }
            --depth;
            inAtom = false;
            if (depth == 0) {
                nodes = 0;
            }
        } else {
            const unsigned char k = char_classes.of[c];
            if (k == PLAIN) {
                if (!inAtom) {
                    inAtom = true;
                    if (++nodes > MessageReader::max_nodes) {
                        return false;
                    }
                }
                // the rest of the atom at once
                while (p < end && char_classes.of[*p] == PLAIN) {
                    ++p;
                }
            } else if (k == SFSEXP_BLANK) {
                inAtom = false;
            } else {
                return false;
            }
        }
    }
    return true;
}

} // namespace

MessageReader::MessageReader(const std::string& msg, bool forceTokeniser) : mText(msg), mCont(nullptr), mPos(0)
{
    // sfsexp gives every atom a buffer of 256 bytes by default; the server's
    // atoms are names and numbers of a few characters, and freeing a few
    // hundred such buffers per message fills the allocator's bins. A small
    // buffer that grows when needed reads the same atoms for less.
    static const bool small_atoms = set_parser_buffer_params(atom_buffer_start, atom_buffer_grow) == SEXP_ERR_OK;
    (void)small_atoms;
    if (!forceTokeniser && isPlain(mText)) {
        // sfsexp only reads the text, which ends in its terminating NUL
        mCont = init_continuation(const_cast<char*>(mText.c_str()));
    }
}

MessageReader::~MessageReader()
{
    if (mCont != nullptr) {
        destroy_continuation(mCont);
    }
}

sexp_t* MessageReader::next()
{
    if (mCont != nullptr) {
        return iparse_sexp(const_cast<char*>(mText.c_str()), mText.size(), mCont);
    }
    return nextTokenised();
}

sexp_t* MessageReader::nextTokenised()
{
    const std::string::size_type n = mText.size();
    for (;;) {
        while (mPos < n && isBlank(static_cast<unsigned char>(mText[mPos]))) {
            ++mPos;
        }
        if (mPos >= n) {
            return nullptr;
        }
        const char c = mText[mPos];
        if (c == ')') {
            ++mPos; // a ')' without its '('
            continue;
        }
        if (c != '(') {
            // a top-level atom: not a perceptor list
            while (mPos < n && mText[mPos] != '(' && mText[mPos] != ')' &&
                   !isBlank(static_cast<unsigned char>(mText[mPos]))) {
                ++mPos;
            }
            continue;
        }

        // Find the end of this list and check its size first.
        std::string::size_type end = mPos;
        unsigned int depth = 0;
        unsigned int maxDepth = 0;
        unsigned int nodes = 0;
        bool inAtom = false;
        for (; end < n; ++end) {
            const unsigned char ch = static_cast<unsigned char>(mText[end]);
            if (ch == '(') {
                ++depth;
                ++nodes;
                inAtom = false;
                if (depth > maxDepth) {
                    maxDepth = depth;
                }
            } else if (ch == ')') {
                --depth;
                inAtom = false;
                if (depth == 0) {
                    break;
                }
            } else if (isBlank(ch)) {
                inAtom = false;
            } else if (!inAtom) {
                inAtom = true;
                ++nodes;
            }
        }
        if (end >= n) {
            mPos = n; // unfinished last list
            return nullptr;
        }
        const std::string::size_type begin = mPos;
        mPos = end + 1;
        if (maxDepth > max_depth || nodes > max_nodes) {
            diag() << "[Perception] a list of " << nodes << " elements and " << maxDepth << " levels is skipped\n";
            continue;
        }

        // Build the tree: a stack of open lists with their last element.
        struct Open
        {
            sexp_t* list;
            sexp_t* last;
        };
        std::vector<Open> open;
        sexp_t* root = nullptr;
        std::string atom;
        std::string::size_type i = begin;
        auto append = [&open](sexp_t* s) {
            Open& top = open.back();
            if (top.last == nullptr) {
                top.list->list = s;
            } else {
                top.last->next = s;
            }
            top.last = s;
        };
        while (i <= end) {
            const unsigned char ch = static_cast<unsigned char>(mText[i]);
            if (ch == '(') {
                sexp_t* l = new_sexp_list(nullptr);
                if (l == nullptr) {
                    destroy_sexp(root);
                    return nullptr;
                }
                if (open.empty()) {
                    root = l;
                } else {
                    append(l);
                }
                open.push_back(Open{l, nullptr});
                ++i;
            } else if (ch == ')') {
                open.pop_back();
                ++i;
            } else if (isBlank(ch)) {
                ++i;
            } else {
                std::string::size_type j = i;
                while (j < end && mText[j] != '(' && mText[j] != ')' &&
                       !isBlank(static_cast<unsigned char>(mText[j]))) {
                    ++j;
                }
                atom.assign(mText, i, j - i);
                sexp_t* a = new_sexp_atom(atom.c_str(), atom.size(), SEXP_BASIC);
                if (a == nullptr) {
                    destroy_sexp(root);
                    return nullptr;
                }
                append(a);
                i = j;
            }
        }
        return root;
    }
}

} // namespace perception
