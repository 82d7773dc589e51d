/*
 * Reads one scene file into the device tree. import refuses a file that is already on the import
 * stack, refuses nesting that is too deep, and reads the text with comments stripped. It then
 * parses the header and the body with one parser continuation, and importRSG_0_1 dispatches each
 * def, templ and nd statement. Every argument value goes through calValue. It resolves $variables
 * through findDefs, computes (eval ...) in float, concatenates (join ...) as text, and converts
 * the result with the Convert specialisation for text, float, int or bool. Each error goes through
 * fail; StackEntry and NestingGuard undo their counts while the exception unwinds.
 */
#include "robot/importer/RSGImporter.h"
#include "robot/importer/SexpNodes.h"

#include "parser/SexpHolder.h"
#include "parser/SexpParser.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

namespace robot {
namespace importer {

using parser::ContinuationHolder;
using parser::SexpHolder;
using parser::SexpParser;
using namespace sexp_nodes;

const char* const RSGImporter::DATA_FOLDER = "/usr/local/share/rcssserver3d/";

namespace {

// A scene file larger than this is refused rather than read (the largest
// robot file is some 20 kB).
const std::string::size_type MAX_FILE_SIZE = 1024 * 1024;
// A value that join makes longer than this is refused: definitions that
// join each other can double a value at every line.
const std::string::size_type MAX_VALUE_SIZE = 64 * 1024;

// Removes its file from the import stack when the import ends, however it ends.
struct StackEntry
{
    // The path is pushed here and popped in the destructor. mImportStack therefore always matches
    // the chain of files still being read, even when fail throws out of a nested import.
    StackEntry(std::vector<std::string>& s, const std::string& path) : stack(s) { stack.push_back(path); }
    ~StackEntry() { stack.pop_back(); }
    std::vector<std::string>& stack;
};

// The text of a float as the scene stores numbers: general format, 9
// significant digits.
std::string floatText(float f)
{
    std::ostringstream out;
    // Nine significant digits round-trip any float, so text made from an eval result reads back as
    // the same value. In general format 2.0f prints as "2" and 0.1f as "0.100000001".
    out << std::setprecision(9) << f;
    return out.str();
}

// Whole-text conversions, for variables and expression results.
bool fullFloat(const std::string& text, float& f)
{
    if (text.empty()) {
        return false;
    }
    try {
        // The cast must consume the whole text, so "1.5x" fails rather than yielding 1.5.
        f = boost::lexical_cast<float>(text);
        return std::isfinite(f); // no robot is built from inf or nan
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

bool fullInt(const std::string& text, int& i)
{
    if (text.empty()) {
        return false;
    }
    try {
        // "3" converts, but "3.0" and "3.5" throw and so fail.
        i = boost::lexical_cast<int>(text);
        return true;
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

bool fullBool(const std::string& text, bool& b)
{
    // Only these two exact texts are booleans; "true", "01" and "1.0" all fail.
    if (text == "0" || text == "1") {
        b = text == "1";
        return true;
    }
    return false;
}

// How a value of each type is made from the four sources of a value.
template <class T>
struct Convert;

template <>
struct Convert<std::string>
{
    static bool fromText(const std::string& text, std::string& r)
    {
        r = text;
        return true;
    }
    static bool fromEval(float f, std::string& r)
    {
        // An eval result kept as text takes its printed form, e.g. (eval 1 / 4) becomes "0.25".
        r = floatText(f);
        return true;
    }
    static const char* kind() { return "text"; }
};

template <>
struct Convert<float>
{
    static bool fromText(const std::string& text, float& r) { return fullFloat(text, r); }
    static bool fromEval(float f, float& r)
    {
        r = f;
        // The value is stored even when it is inf or nan, but the false return makes calValue
        // raise, e.g. for (eval 1 / 0).
        return std::isfinite(f);
    }
    static const char* kind() { return "number"; }
};

template <>
struct Convert<int>
{
    static bool fromText(const std::string& text, int& r) { return fullInt(text, r); }
    // Converts through the printed text, so only a result that prints as a whole number passes.
    // 3.0 prints "3" and passes; 2.5, or 1e10 printed as "1e+10", fails.
    static bool fromEval(float f, int& r) { return fullInt(floatText(f), r); }
    static const char* kind() { return "whole number"; }
};

template <>
struct Convert<bool>
{
    static bool fromText(const std::string& text, bool& r) { return fullBool(text, r); }
    // Only results that print exactly as "0" or "1" count as a flag.
    static bool fromEval(float f, bool& r) { return fullBool(floatText(f), r); }
    static const char* kind() { return "bool (0 or 1)"; }
};

// Whether a value read from a file may be used: numbers must be finite.
template <class T>
bool usableValue(const T&)
{
    return true;
}

// Overload resolution prefers this non-template for float, so a parsed literal such as inf is
// refused while other types always pass.
bool usableValue(const float& f)
{
    return std::isfinite(f);
}

template <class T>
[[noreturn]] void conversionFailed(const std::string& text)
{
    // For example conversionFailed<int>("2.5") raises "the value 2.5 is not a whole number.".
    fail("the value " + text + " is not a " + Convert<T>::kind() + ".");
}

bool hasDotDotStep(const std::string& path)
{
    // Only a whole piece between slashes equal to ".." counts. "a/../b" and ".." match; "a..b",
    // "..x/y" and empty pieces from "//" do not.
    std::string::size_type start = 0;
    while (true) {
        const std::string::size_type slash = path.find('/', start);
        const std::string piece =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (piece == "..") {
            return true;
        }
        if (slash == std::string::npos) {
            return false;
        }
        start = slash + 1;
    }
}

} // namespace

RSGImporter::NestingGuard::NestingGuard(unsigned& depth, const char* what) : mDepth(depth)
{
    // The check comes before the increment. A constructor that throws runs no destructor, so
    // mDepth stays balanced on failure, and the count never passes MAX_NESTING. Nodes and
    // expressions share the same counter.
    if (mDepth >= MAX_NESTING) {
        fail(std::string("the scene nests ") + what + " deeper than " + std::to_string(MAX_NESTING) + " levels.");
    }
    ++mDepth;
}

RSGImporter::RSGImporter() : mDataFolder(DATA_FOLDER), mNesting(0) {}

RSGImporter::RSGImporter(const std::string& dataFolder) : mDataFolder(dataFolder), mNesting(0) {}

RSGImporter::~RSGImporter() {}

// ---------------------------------------------------------------------------
// files
// ---------------------------------------------------------------------------

bool RSGImporter::import(const std::string& path, const TNodePtr& root)
{
    // A top-level import starts with no template arguments and no variables.
    return import(path, nullptr, TDefinesMap(), root);
}

bool RSGImporter::import(const std::string& path, const sexp_t* args, const TDefinesMap& defs,
                         const TNodePtr& node)
{
    if (!node) {
        fail("no node to import " + path + " below.");
    }
    // A path already on the stack means a cycle, e.g. a.rsg importing b.rsg, which imports a.rsg.
    // It is refused before the file is read.
    if (std::find(mImportStack.begin(), mImportStack.end(), path) != mImportStack.end()) {
        fail("the scene file " + path + " imports itself.");
    }
    // Checked before the push, so at most MAX_IMPORT_DEPTH files are ever on the stack.
    if (mImportStack.size() >= MAX_IMPORT_DEPTH) {
        fail("the scene files nest deeper than " + std::to_string(MAX_IMPORT_DEPTH) + " levels at " + path + ".");
    }
    StackEntry entry(mImportStack, path);

    std::string text;
    readFile(path, text);

    ContinuationHolder cont(init_continuation(&text[0]));
    if (cont.cont == nullptr) {
        fail("can not parse " + path + ".");
    }
    // Both parse calls get the same continuation, so this first one reads only the header
    // expression and the next one continues after it to read the body.
    SexpHolder header(iparse_sexp(&text[0], text.size(), cont.cont));
    importHeader(header.sexp);
    SexpHolder body(iparse_sexp(&text[0], text.size(), cont.cont));
    return importRSG_0_1(body.sexp, args, defs, node);
}

bool RSGImporter::readFile(const std::string& path, std::string& text) const
{
    // The folder is prefixed with no separator added.
    const std::string fullName = mDataFolder + path;
    std::ifstream in(fullName.c_str());
    if (!in) {
        fail(" can not find file: " + fullName);
    }
    text.clear();
    std::string line;
    while (std::getline(in, line)) {
        const std::string::size_type comment = line.find(';');
        if (comment != std::string::npos) {
            line.erase(comment);
        }
        text += line;
        // Checked after each appended line, on the stripped text only, so comment text does not
        // count toward MAX_FILE_SIZE.
        if (text.size() > MAX_FILE_SIZE) {
            fail("the scene file " + fullName + " is too large.");
        }
    }
    return true;
}

bool RSGImporter::importHeader(const sexp_t* header) const
{
    const char* const failed = "read the RSG header failed!";
    // The header must be a list headed by the atom RSG, e.g. (RSG 0 1).
    if (!isList(header) || !isAtom(header->list) || std::strcmp(header->list->val, "RSG") != 0) {
        fail(failed);
    }
    math::Vector2i version;
    // parseValue may throw on a non-numeric version; that case and a false return both raise the
    // same message.
    try {
        if (!SexpParser::parseValue(header->list->next, version)) {
            fail(failed);
        }
    } catch (const boost::bad_lexical_cast&) {
        fail(failed);
    }
    if (version[0] != 0 || version[1] != 1) {
        fail(" I can not only handle version 0.1!");
    }
    return true;
}

bool RSGImporter::importRSG_0_1(const sexp_t* body, const sexp_t* args, const TDefinesMap& defs,
                                const TNodePtr& node)
{
    if (!isList(body)) {
        fail(" read the RSG content failed!");
    }
    // The file's definitions go into a copy, so they never reach the defs of the node that
    // imported it.
    TDefinesMap fileDefs(defs);
    for (const sexp_t* s = body->list; s != nullptr; s = s->next) {
        if (!isList(s)) {
            fail(" node is not a list!");
        }
        const sexp_t* what = s->list;
        if (!isAtom(what)) {
            fail(" can not get what to do!");
        }
        const std::string name(what->val);
        if (name == "def") {
            define(what->next, fileDefs);
        } else if (name == "nd") {
            importNode(what->next, fileDefs, node);
        } else if (name == "templ") {
            readTemplate(what->next, args, fileDefs);
        } else {
            fail(" I can not handle " + name);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// variables and values
// ---------------------------------------------------------------------------

bool RSGImporter::define(const sexp_t* args, TDefinesMap& defs)
{
    // The key keeps its '$'. A later def of the same name overwrites it. The value is stored as
    // text, so (def $w (eval 2 * 3)) stores "6".
    if (!isAtom(args) || args->val[0] != '$') {
        fail("define  failed!");
    }
    std::string value;
    calValue(args->next, defs, value);
    defs[args->val] = value;
    return true;
}

bool RSGImporter::readTemplate(const sexp_t* params, const sexp_t* args, TDefinesMap& defs)
{
    const sexp_t* arg = args;
    // Parameters and arguments are walked in step. Extra arguments are ignored, fewer fail. Each
    // argument is evaluated in defs, which starts as the importing node's variables, so params ($a
    // $b) with args 1 (eval 2 * 3) bind $a = "1" and $b = "6".
    for (const sexp_t* p = params; p != nullptr; p = p->next, arg = arg->next) {
        if (arg == nullptr) {
            fail("the arguments number is different.");
        }
        if (!isAtom(p)) {
            fail("unknow template formate.");
        }
        std::string value;
        calValue(arg, defs, value);
        defs[p->val] = value;
    }
    return true;
}

bool RSGImporter::importScene(const sexp_t* args, const TDefinesMap& defs, const TNodePtr& node)
{
    if (!isAtom(args)) {
        fail("unknow importScene name filename.");
    }
    const std::string path(args->val);
    if (hasDotDotStep(path)) {
        fail("the scene path " + path + " may not hold \"..\".");
    }
    // The atoms after the path become the nested file's template arguments.
    return import(path, args->next, defs, node);
}

template <class T>
bool RSGImporter::calValue(const sexp_t* node, const TDefinesMap& defs, T& result)
{
    if (isAtom(node)) {
        // A leading '$' always means a variable, never a literal.
        if (node->val[0] == '$') {
            return findDefs(node->val, defs, result);
        }
        if (!SexpParser::parseValue(node, result) || !usableValue(result)) {
            conversionFailed<T>(node->val);
        }
        return true;
    }
    if (isList(node)) {
        // Counts every nested list, so (eval (eval ...)) deeper than MAX_NESTING levels, together
        // with the enclosing nodes, fails.
        NestingGuard guard(mNesting, "expressions");
        const sexp_t* first = node->list;
        if (isAtom(first) && std::strcmp(first->val, "eval") == 0) {
            // An eval is always computed in float first and converted to T afterwards, so an int
            // argument must come out whole.
            const float f = eval(first->next, defs);
            if (!Convert<T>::fromEval(f, result)) {
                conversionFailed<T>(floatText(f));
            }
            return true;
        }
        if (isAtom(first) && std::strcmp(first->val, "join") == 0) {
            const std::string text = join(first->next, defs);
            if (!Convert<T>::fromText(text, result)) {
                conversionFailed<T>(text);
            }
            return true;
        }
        fail("this is not an expression.");
    }
    fail("the input is not a value or list!");
}

template <class T>
bool RSGImporter::findDefs(const std::string& name, const TDefinesMap& defs, T& result) const
{
    // Follows a chain of variables until a value not starting with '$' is reached, e.g. $a = "$b",
    // $b = "3" gives 3. The seen list stops loops such as $a -> $b -> $a. An empty value is final:
    // it converts to "" as text but fails as a number or flag.
    std::vector<std::string> seen;
    std::string current = name;
    while (true) {
        const TDefinesMap::const_iterator it = defs.find(current);
        if (it == defs.end()) {
            fail("the variable " + current + " is not defined!");
        }
        const std::string& text = it->second;
        if (text.empty() || text[0] != '$') {
            if (!Convert<T>::fromText(text, result)) {
                conversionFailed<T>(text);
            }
            return true;
        }
        // the text names another variable
        seen.push_back(current);
        if (std::find(seen.begin(), seen.end(), text) != seen.end()) {
            fail("the variable " + name + " refers to itself!");
        }
        current = text;
    }
}

// Explicit instantiations, because the templates are defined here but called with these four types
// from RSGImporterNodes.cpp.
template bool RSGImporter::calValue<std::string>(const sexp_t*, const TDefinesMap&, std::string&);
template bool RSGImporter::calValue<float>(const sexp_t*, const TDefinesMap&, float&);
template bool RSGImporter::calValue<int>(const sexp_t*, const TDefinesMap&, int&);
template bool RSGImporter::calValue<bool>(const sexp_t*, const TDefinesMap&, bool&);
template bool RSGImporter::findDefs<std::string>(const std::string&, const TDefinesMap&, std::string&) const;
template bool RSGImporter::findDefs<float>(const std::string&, const TDefinesMap&, float&) const;
template bool RSGImporter::findDefs<int>(const std::string&, const TDefinesMap&, int&) const;
template bool RSGImporter::findDefs<bool>(const std::string&, const TDefinesMap&, bool&) const;

bool RSGImporter::calVector3f(const sexp_t* node, const TDefinesMap& defs, math::Vector3f& v)
{
    // Reads three consecutive sibling arguments, each in any value form, e.g. 0 (eval 1 / 2) $z.
    // Fewer than three fail.
    for (int i = 0; i < 3; ++i, node = node->next) {
        if (node == nullptr) {
            fail("unknow Vector3f formate.");
        }
        calValue(node, defs, v[i]);
    }
    return true;
}

float RSGImporter::eval(const sexp_t* first, const TDefinesMap& defs)
{
    if (first == nullptr) {
        fail("eval missing the first arg.");
    }
    float value = 0;
    if (!calValue(first, defs, value)) {
        return 0;
    }
    // Steps two siblings per round, an operator then its operand. Evaluation is strictly left to
    // right with no precedence, so (eval 1 + 2 * 3) gives (1 + 2) * 3 = 9.
    for (const sexp_t* op = first->next; op != nullptr; op = op->next->next) {
        if (!isAtom(op)) {
            fail("unknow eval operator formate.");
        }
        if (op->next == nullptr) {
            fail("eval missing the second arg.");
        }
        float operand = 0;
        if (!calValue(op->next, defs, operand)) {
            return 0;
        }
        // Only the operator atom's first character selects the operation.
        switch (op->val[0]) {
        case '*':
            value *= operand;
            break;
        case '+':
            value += operand;
            break;
        case '-':
            value -= operand;
            break;
        case '/':
            value /= operand;
            break;
        default:
            fail("unknow eval operator.");
        }
    }
    return value;
}

std::string RSGImporter::join(const sexp_t* first, const TDefinesMap& defs)
{
    std::string result;
    for (const sexp_t* s = first; s != nullptr; s = s->next) {
        std::string piece;
        // Each piece is taken as text, so (join $side _foot) with $side = "l" gives "l_foot", and
        // an eval piece adds its printed float.
        calValue(s, defs, piece);
        result += piece;
        // Checked after every piece, so a chain of joins doubling a value fails once it passes
        // MAX_VALUE_SIZE.
        if (result.size() > MAX_VALUE_SIZE) {
            fail("a joined value grows longer than " + std::to_string(MAX_VALUE_SIZE) + " characters.");
        }
    }
    return result;
}

bool RSGImporter::readFlag(const sexp_t* node, const TDefinesMap& defs, bool& result) const
{
    if (!isAtom(node)) {
        return false;
    }
    if (node->val[0] == '$') {
        // a variable stands for the text it holds, read as if written here
        std::string text;
        findDefs(node->val, defs, text);
        // A variable is read as text and tested only on its first letter. "true" and "T" give
        // true; "1", "false" and "" give false.
        result = !text.empty() && (text[0] == 't' || text[0] == 'T');
        return true;
    }
    // A literal atom is converted by parseValue instead.
    return SexpParser::parseValue(node, result);
}

} // namespace importer
} // namespace robot
