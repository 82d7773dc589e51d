// Tests of the scene file importer on small scene files written for the test:
// the grammar, variables and scopes, expressions, nested files, node classes
// and functions, and every error message.

#include <gtest/gtest.h>

#include "robot/device/Body.h"
#include "robot/device/Device.h"
#include "robot/device/Transform.h"
#include "robot/device/collider/Collider.h"
#include "robot/device/joint/Joint.h"
#include "robot/device/sensor/Sensor.h"
#include "robot/importer/RSGImporter.h"

#include "expect_math.h"
#include "scene_files.h"

#include <memory>
#include <string>
#include <vector>

using namespace robot::device;
using expect_math::expectVec;
using math::Vector3f;
using robot::importer::RSGImporter;
using robot::importer::RSGImporterException;
using scene_files::SceneDir;

namespace {

// Vectors read from scene files match to this.
const float VEC_TOL = 1e-6f;

// Non-const form of the cast: null for a null node or for a device that is not a T.
template <class T>
std::shared_ptr<T> dataAs(const TDeviceNodePtr& node)
{
    return node ? std::dynamic_pointer_cast<T>(node->data()) : nullptr;
}

// The outcome of importing one file.
struct Outcome
{
    // True only when import returned true without throwing; an exception leaves it false.
    bool ok = false;
    std::string error; // what() of the exception, empty when none
    std::string echo;  // what the import wrote on standard output
    // A fresh Device named "/" into which the file's nodes are put; it is kept even when the
    // import fails.
    TDeviceNodePtr root;
    // Read in both the success and the failure case; the attach and nesting tests show it is the
    // node made last.
    TDeviceNodePtr current;
};

// Imports a file from the folder of dir into a new root and records what happened; only
// RSGImporterException is caught, so any other exception ends the test.
Outcome importFile(const SceneDir& dir, const std::string& file)
{
    Outcome out;
    std::shared_ptr<Device> rootDevice = std::make_shared<Device>();
    rootDevice->setName("/");
    out.root = TDeviceNode::create(rootDevice);
    RSGImporter importer(dir.folder());
    // Capturing starts before the try so that text printed just before a throw lands in echo, and
    // it stops after the catch on both paths.
    testing::internal::CaptureStdout();
    try {
        out.ok = importer.import(file, out.root);
    } catch (const RSGImporterException& e) {
        out.error = e.what();
    }
    out.echo = testing::internal::GetCapturedStdout();
    // Read also after a throw, so a test can see how far a failed import got.
    out.current = importer.getCurrentNode();
    return out;
}

Outcome importText(const std::string& text)
{
    // The SceneDir ends with this call; the Outcome holds only nodes and text.
    SceneDir dir;
    dir.write("main.rsg", text);
    return importFile(dir, "main.rsg");
}

// A scene file whose body holds the given statements.
std::string scene(const std::string& statements)
{
    // For example scene("(x)") gives the header, then one list holding (x), each on its own line.
    return "(RSG 0 1)\n(\n" + statements + "\n)\n";
}

// The message of an importer error, without the system error text appended.
::testing::AssertionResult failsWith(const Outcome& o, const std::string& message)
{
    // A passing import gives no error text at all, which must fail the check.
    if (o.error.empty()) {
        return ::testing::AssertionFailure() << "no error; expected \"" << message << "\"";
    }
    // The error must start with the message followed by ": ", the separator before the system's
    // error text; for "unknow Vector3f formate." the what() must begin "unknow Vector3f formate.:
    // ". A message with a leading space must keep it.
    if (o.error.compare(0, message.size() + 2, message + ": ") != 0) {
        return ::testing::AssertionFailure() << "error \"" << o.error << "\"; expected \"" << message << ": ...\"";
    }
    // The importer prints the same text it throws, so the captured output must equal the whole
    // what().
    if (o.echo != o.error) {
        return ::testing::AssertionFailure() << "echo \"" << o.echo << "\" differs from the error";
    }
    return ::testing::AssertionSuccess();
}

// The text that a value expression gives, read through a node's name.
std::string valueOf(const std::string& expression, const std::string& before = "")
{
    // The expression is stored in $v and given to a Transform as its name, so the name shows the
    // text the expression evaluates to; before may define variables that the expression uses.
    const Outcome o = importText(scene(before + "(def $v " + expression + ")(nd Transform (setName $v))"));
    EXPECT_TRUE(o.ok) << expression << ": " << o.error;
    // The Transform is the last child of the root; a failed import or a root without children
    // gives the empty text.
    return o.ok && !o.root->children().empty() ? o.root->children().back()->getName() : "";
}

// ---------------------------------------------------------------------------
// error messages
// ---------------------------------------------------------------------------

struct ErrorCase
{
    // A short description that also becomes the test's name.
    const char* what;
    const char* text; // the whole file
    // Only the leading part of the error, up to the ": " that failsWith looks for.
    const char* message;
};

// gtest calls this to print a parameter in its output; only the description is printed, not the
// raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.what;
}

class ErrorMessages : public ::testing::TestWithParam<ErrorCase>
{};

// Every case must fail, and both the thrown error and the printed output must match.
TEST_P(ErrorMessages, AreExact)
{
    const ErrorCase& c = GetParam();
    // Each case gets a folder and root of its own, so no case sees another's definitions.
    const Outcome o = importText(c.text);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(failsWith(o, c.message));
}

// Literal concatenation, so body must be a string literal; the text matches what scene() builds.
#define SCENE(body) "(RSG 0 1)\n(\n" body "\n)\n"

// Each row names the case, gives the whole file and the message its import must fail with. In the
// last row 30 characters doubled thirty times would reach 30 times 2^30 bytes, but $a11 holds 30
// times 2048 = 61440 characters and $a12 would hold 122880, so $a12 is the first join past 65536
// characters.
const ErrorCase kErrorCases[] = {
    // file level
    {"empty file", "", "read the RSG header failed!"},
    {"only comments", "; nothing\n;; here\n", "read the RSG header failed!"},
    {"header of one number", "(RSG 0)(x)", "read the RSG header failed!"},
    {"header with a word for a number", "(RSG 0 x)((def $a 1))", "read the RSG header failed!"},
    {"header with a fraction", "(RSG 0 1.0)((def $a 1))", "read the RSG header failed!"},
    {"header of another name", "(rsg 0 1)((def $a 1))", "read the RSG header failed!"},
    {"header as atoms", "RSG 0 1 ((def $a 1))", "read the RSG header failed!"},
    {"header unclosed", "(RSG 0 1", "read the RSG header failed!"},
    {"stray close paren", ")(RSG 0 1)()", "read the RSG header failed!"},
    {"other version", "(RSG 0 2)((def $a 1))", " I can not only handle version 0.1!"},
    {"other major version", "(RSG 1 1)((def $a 1))", " I can not only handle version 0.1!"},
    {"header only", "(RSG 0 1)", " read the RSG content failed!"},
    {"body an atom", "(RSG 0 1) body", " read the RSG content failed!"},
    {"body unclosed", "(RSG 0 1)((def $a 1)", " read the RSG content failed!"},
    {"statement not a list", SCENE("(def $a 1) x"), " node is not a list!"},
    {"empty statement", SCENE("()"), " can not get what to do!"},
    {"statement led by a list", SCENE("((def) $a 1)"), " can not get what to do!"},
    {"unknown statement", SCENE("(frob 1 2)"), " I can not handle frob"},
    {"importScene at file level", SCENE("(importScene x.rsg)"), " I can not handle importScene"},
    // definitions and values
    {"def without $", SCENE("(def a 1)"), "define  failed!"},
    {"def of a list", SCENE("(def ($a) 1)"), "define  failed!"},
    {"def without a name", SCENE("(def)"), "define  failed!"},
    {"def without a value", SCENE("(def $a)"), "the input is not a value or list!"},
    {"list that is no expression", SCENE("(def $a (sum 1 2))"), "this is not an expression."},
    {"empty list value", SCENE("(def $a ())"), "this is not an expression."},
    {"undefined variable", SCENE("(def $a $nothing)"), "the variable $nothing is not defined!"},
    {"undefined variable in eval", SCENE("(def $a (eval 1 + $b))"), "the variable $b is not defined!"},
    {"eval without operands", SCENE("(def $a (eval))"), "eval missing the first arg."},
    {"eval operator a list", SCENE("(def $a (eval 1 (+) 2))"), "unknow eval operator formate."},
    {"eval without second operand", SCENE("(def $a (eval 1 +))"), "eval missing the second arg."},
    {"eval unknown operator", SCENE("(def $a (eval 1 % 2))"), "unknow eval operator."},
    {"eval empty operator", SCENE("(def $a (eval 1 \"\" 2))"), "unknow eval operator."},
    {"two floats for a vector", SCENE("(nd Transform (setLocalPos 1 2))"), "unknow Vector3f formate."},
    {"no vector at all", SCENE("(nd BoxCollider (setBoxLengths))"), "unknow Vector3f formate."},
    {"importScene of a list", SCENE("(nd Transform (importScene (a.rsg)))"), "unknow importScene name filename."},
    {"importScene without a path", SCENE("(nd Transform (importScene))"), "unknow importScene name filename."},
    // conversions of variables and expressions
    {"word for a whole number", SCENE("(def $v abc)(nd TimePerceptor (setInterval $v))"),
     "the value abc is not a whole number."},
    {"fraction for a whole number", SCENE("(nd TimePerceptor (setInterval (eval 1 / 2)))"),
     "the value 0.5 is not a whole number."},
    {"join that is no number", SCENE("(nd Transform (setLocalPos (join 1 x) 0 0))"),
     "the value 1x is not a number."},
    {"variable that is no number", SCENE("(def $v 1x)(nd Transform (setLocalPos $v 0 0))"),
     "the value 1x is not a number."},
    {"true for a bool variable", SCENE("(def $v true)(nd BoxCollider (addNotCollideWithColliderName a $v))"),
     "the value true is not a bool (0 or 1)."},
    // nodes
    {"nd without class", SCENE("(nd)"), "unknow node name formate."},
    {"nd with a list for class", SCENE("(nd (Transform))"), "unknow node name formate."},
    {"unknown class", SCENE("(nd Teapot)"), "can not create Teapot"},
    {"node body atom", SCENE("(nd Transform x)"), "unknow formate for class Device."},
    {"node body without function name", SCENE("(nd Body ((setName) b))"),
     "unknow function formate for class Device."},
    {"node body empty list", SCENE("(nd Body ())"), "unknow function formate for class Device."},
    {"unknown function", SCENE("(nd Transform (frobnicate 1))"),
     "unknow N5robot6device9TransformE function: frobnicate"},
    {"function of a sister class", SCENE("(nd Body (setLocalPos 1 2 3))"),
     "unknow N5robot6device4BodyE function: setLocalPos"},
    {"addBox with seven values", SCENE("(nd Body (addBox 1 1 1 1 0 0 0))"),
     "unknow N5robot6device4BodyE function: addBox"},
    {"addBox with four values", SCENE("(nd Body (addBox 1 1 1 1))"),
     "unknow N5robot6device4BodyE function: addBox"},
    {"addBox stopping inside a vector", SCENE("(nd Body (addBox 1 1 1 1 0 0))"), "unknow Vector3f formate."},
    {"vision sensor sensing lines", SCENE("(nd VisionPerceptor (setSenseLine true))"),
     "unknow N5robot6device6sensor12VisionSensorE function: setSenseLine"},
    {"hinge axis without a value", SCENE("(nd HingeJoint (setAxis))"),
     "unknow N5robot6device5joint10HingeJointE function: setAxis"},
    {"fixed joint without a hinge axis", SCENE("(nd FixedJoint (setAxis 1))"),
     "unknow N5robot6device5joint10FixedJointE function: setAxis"},
    {"universal joint function on a hinge", SCENE("(nd HingeJoint (setAxis1 1 0 0))"),
     "unknow N5robot6device5joint10HingeJointE function: setAxis1"},
    {"missing flag", SCENE("(nd Space (disableInnerCollision))"), "unknow disableInnerCollision value."},
    {"flag given as a list", SCENE("(nd ContactJointHandler (setContactSlipMode (t)))"),
     "unknow setContactSlipMode value."},
    {"missing vision flag", SCENE("(nd RestrictedVisionPerceptor (setSenseLine))"), "unknow setSenseLine value."},
    {"joint body path to nothing",
     SCENE("(nd Transform (nd Body (setName b)) (nd HingeJoint (attach ../nothing ../b)))"),
     "can not find body: ../nothing"},
    {"second joint body path to nothing",
     SCENE("(nd Transform (nd Body (setName b)) (nd HingeJoint (attach ../b ../../x/b)))"),
     "can not find body: ../../x/b"},
    {"joint body path to no body", SCENE("(nd Transform (nd Body (setName b)) (nd HingeJoint (attach .. ../b)))"),
     "can not find body: .."},
    {"attach with one path", SCENE("(nd HingeJoint (attach ..))"), "the input is not a value or list!"},
    // numbers that no robot is made of
    {"a number that is not finite", SCENE("(nd Transform (setLocalPos 1 nan 3))"),
     "the value nan is not a number."},
    {"an infinite variable", SCENE("(def $x inf)(nd Transform (setLocalPos 1 $x 3))"),
     "the value inf is not a number."},
    {"an expression without a finite value", SCENE("(nd Transform (setLocalPos 1 (eval 1e30 * 1e30) 3))"),
     "the value inf is not a number."},
    // under 1 kB of definitions that would double a value to 32 GB
    {"definitions that double by join",
     SCENE("(def $a0 abcdefghijklmnopqrstuvwxyz0123)(def $a1 (join $a0 $a0))(def $a2 (join $a1 $a1))(def $a3 "
           "(join $a2 $a2))(def $a4 (join $a3 $a3))(def $a5 (join $a4 $a4))(def $a6 (join $a5 $a5))(def $a7 (join "
           "$a6 $a6))(def $a8 (join $a7 $a7))(def $a9 (join $a8 $a8))(def $a10 (join $a9 $a9))(def $a11 (join "
           "$a10 $a10))(def $a12 (join $a11 $a11))(def $a13 (join $a12 $a12))(def $a14 (join $a13 $a13))(def $a15 "
           "(join $a14 $a14))(def $a16 (join $a15 $a15))(def $a17 (join $a16 $a16))(def $a18 (join $a17 "
           "$a17))(def $a19 (join $a18 $a18))(def $a20 (join $a19 $a19))(def $a21 (join $a20 $a20))(def $a22 "
           "(join $a21 $a21))(def $a23 (join $a22 $a22))(def $a24 (join $a23 $a23))(def $a25 (join $a24 "
           "$a24))(def $a26 (join $a25 $a25))(def $a27 (join $a26 $a26))(def $a28 (join $a27 $a27))(def $a29 "
           "(join $a28 $a28))(def $a30 (join $a29 $a29))(nd Transform (setName $a30))"),
     "a joined value grows longer than 65536 characters."},
};

#undef SCENE

// The generator makes each description a test name by replacing every character that is not a
// letter or digit with '_', so "empty file" becomes "empty_file"; gtest needs these names to be
// unique, so descriptions must still differ after the replacement.
INSTANTIATE_TEST_SUITE_P(Scene, ErrorMessages, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p) {
                                 // The cast to unsigned char keeps std::isalnum defined for
                                 // characters with the high bit set.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

// The message names the full path, the data folder joined with the relative path.
TEST(ErrorMessage, MissingFileNamesTheFullPath)
{
    SceneDir dir;
    const Outcome o = importFile(dir, "rsg/none.rsg");
    EXPECT_TRUE(failsWith(o, " can not find file: " + dir.folder() + "rsg/none.rsg"));
    // the system's text for a missing file follows
    EXPECT_NE(o.error.find("No such file or directory"), std::string::npos) << o.error;

    // A file named by importScene that does not exist fails with the same form of message.
    dir.write("main.rsg", scene("(nd Transform (importScene sub/missing.rsg))"));
    EXPECT_TRUE(failsWith(importFile(dir, "main.rsg"), " can not find file: " + dir.folder() + "sub/missing.rsg"));
}

// three.rsg takes three parameters; two.rsg passes only two, list.rsg declares a list as a
// parameter, and none.rsg, imported directly, declares one parameter but gets none.
TEST(ErrorMessage, TemplateArgumentsAndParameters)
{
    SceneDir dir;
    dir.write("three.rsg", scene("(templ $a $b $c)(nd Transform (setName (join $a $b $c)))"));
    dir.write("list.rsg", scene("(templ $a (b))"));
    dir.write("two.rsg", scene("(nd Transform (importScene three.rsg 1 2))"));
    // This file names its node top before the import, so the nested node lands at /top.
    dir.write("four.rsg", scene("(nd Transform (setName top) (importScene three.rsg 1 2 3 4))"));
    dir.write("badparam.rsg", scene("(nd Transform (importScene list.rsg 1 2))"));
    dir.write("none.rsg", scene("(templ $a)(nd Transform)"));

    EXPECT_TRUE(failsWith(importFile(dir, "two.rsg"), "the arguments number is different."));
    EXPECT_TRUE(failsWith(importFile(dir, "badparam.rsg"), "unknow template formate."));
    // the robot's own file has no arguments
    EXPECT_TRUE(failsWith(importFile(dir, "none.rsg"), "the arguments number is different."));

    // Four arguments for three parameters are accepted: the name joins 1, 2 and 3 into "123" under
    // the node top.
    const Outcome four = importFile(dir, "four.rsg");
    ASSERT_TRUE(four.ok) << four.error;
    EXPECT_TRUE(four.root->findByPath("/top/123"));
}

// ---------------------------------------------------------------------------
// nested files that never end, and nesting beyond reason
// ---------------------------------------------------------------------------

TEST(NestedFiles, SelfImportIsAnError)
{
    // A file naming itself fails at once; so does a cycle through a second file, and the message
    // names the file as the importScene gave it. sub/b.rsg reaches the top-level a.rsg by the name
    // a.rsg, so nested paths are taken from the data folder, not from the importing file's folder.
    SceneDir dir;
    dir.write("self.rsg", scene("(nd Transform (importScene self.rsg))"));
    EXPECT_TRUE(failsWith(importFile(dir, "self.rsg"), "the scene file self.rsg imports itself."));

    dir.write("a.rsg", scene("(nd Transform (importScene sub/b.rsg))"));
    dir.write("sub/b.rsg", scene("(nd Body (importScene a.rsg))"));
    EXPECT_TRUE(failsWith(importFile(dir, "a.rsg"), "the scene file a.rsg imports itself."));
}

TEST(NestedFiles, CycleThroughAnotherSpellingIsCaughtOnTheNextLap)
{
    SceneDir dir;
    // loop.rsg and ./loop.rsg name the same file; the path in a file is fixed
    // text, so the second lap repeats a name already being imported
    dir.write("loop.rsg", scene("(templ $p)(nd Transform (importScene ./loop.rsg x))"));
    // loop.rsg declares one parameter, so each importScene of it passes x to keep the argument
    // count right.
    dir.write("start.rsg", scene("(nd Transform (importScene loop.rsg x))"));
    EXPECT_TRUE(failsWith(importFile(dir, "start.rsg"), "the scene file ./loop.rsg imports itself."));
}

TEST(NestedFiles, DepthIsCapped)
{
    SceneDir dir;
    // f0 to f39 each import the next file, a chain of 41 files that ends at f40.
    for (int i = 0; i < 40; ++i) {
        dir.write("f" + std::to_string(i) + ".rsg",
                  scene("(nd Transform (importScene f" + std::to_string(i + 1) + ".rsg))"));
    }
    dir.write("f40.rsg", scene("(nd Body)"));
    // The error names f32.rsg, the 33rd file of the chain when f0 is counted as the first.
    EXPECT_TRUE(failsWith(importFile(dir, "f0.rsg"), "the scene files nest deeper than 32 levels at f32.rsg."));

    // within the limit the chain imports
    dir.write("f20.rsg", scene("(nd Body (setName end))"));
    // The chain now stops at f20 after 21 files and imports; the node made last is f20's body.
    const Outcome o = importFile(dir, "f0.rsg");
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.current->getName(), "end");
}

// Any ".." step in an importScene path is refused, even in sub/../y.rsg, which would end inside
// the data folder.
TEST(NestedFiles, PathLeavingTheDataFolderIsRefused)
{
    SceneDir dir;
    dir.write("sub/x.rsg", scene("(nd Transform (importScene ../y.rsg))"));
    dir.write("y.rsg", scene("(nd Body)"));
    EXPECT_TRUE(failsWith(importFile(dir, "sub/x.rsg"), "the scene path ../y.rsg may not hold \"..\"."));
    dir.write("z.rsg", scene("(nd Transform (importScene sub/../y.rsg))"));
    EXPECT_TRUE(failsWith(importFile(dir, "z.rsg"), "the scene path sub/../y.rsg may not hold \"..\"."));
    // dots inside a name are no step up
    dir.write("a..b.rsg", scene("(nd Body (setName dots))"));
    dir.write("w.rsg", scene("(nd Transform (importScene a..b.rsg))"));
    EXPECT_TRUE(importFile(dir, "w.rsg").ok);
}

TEST(Nesting, DeepNodesAndExpressionsAreRefused)
{
    // 300 opening "(nd Transform " lists closed by 300 parentheses, well past the limit of 256.
    std::string nodes;
    for (int i = 0; i < 300; ++i)
        nodes += "(nd Transform ";
    nodes += std::string(300, ')');
    EXPECT_TRUE(failsWith(importText(scene(nodes)), "the scene nests nodes deeper than 256 levels."));

    std::string expr;
    for (int i = 0; i < 300; ++i)
        expr += "(eval 1 + ";
    // 300 nested evals, each waiting for its right operand, closed after the innermost 1.
    expr += "1" + std::string(300, ')');
    EXPECT_TRUE(failsWith(importText(scene("(def $x " + expr + ")")),
                          "the scene nests expressions deeper than 256 levels."));

    // a hundred levels are fine
    std::string fine;
    for (int i = 0; i < 100; ++i)
        fine += "(eval 1 + ";
    fine += "1" + std::string(100, ')');
    // 100 levels of "1 +" around a final 1 sum to 101, within the limit.
    EXPECT_EQ(valueOf(fine), "101");
}

TEST(Nesting, LongListsAreReadAndFreed)
{
    // a statement with very many elements, and a long list of statements
    std::string text = "(nd Transform (switch";
    // One statement with 200000 atoms, then 20000 statements after it; the import only has to
    // succeed.
    for (int i = 0; i < 200000; ++i)
        text += " x";
    text += "))";
    for (int i = 0; i < 20000; ++i)
        text += "(def $a 1)";
    const Outcome o = importText(scene(text));
    EXPECT_TRUE(o.ok) << o.error;
}

TEST(Nesting, OversizedFileIsRefused)
{
    SceneDir dir;
    std::string text = "(RSG 0 1)\n(\n";
    // 20000 lines of 60 spaces and a newline give about 1.2 million characters of blanks between
    // the header and the closing parenthesis; the message names the full path.
    for (int i = 0; i < 20000; ++i)
        text += std::string(60, ' ') + "\n";
    text += ")";
    dir.write("big.rsg", text);
    EXPECT_TRUE(failsWith(importFile(dir, "big.rsg"), "the scene file " + dir.folder() + "big.rsg is too large."));
}

// ---------------------------------------------------------------------------
// reading the text
// ---------------------------------------------------------------------------

TEST(Reading, LinesJoinWithNothingBetweenThem)
{
    // the line break between 2 and 3 vanishes: the numbers are 1, 23 and 4
    const Outcome o = importText("(RSG 0 1)\n(\n(nd Transform (setLocalPos 1 2\n3 4)))\n");
    ASSERT_TRUE(o.ok) << o.error;
    expectVec(dataAs<Transform>(o.current)->getLocalMat().p(), 1, 23, 4, VEC_TOL);

    // (setLocalPos 0 0 / 1) reads as (setLocalPos 0 01): two numbers
    const Outcome p = importText("(RSG 0 1)(\n(nd Transform (setLocalPos 0 0\n1)))");
    EXPECT_TRUE(failsWith(p, "unknow Vector3f formate."));

    // indentation keeps atoms apart
    const Outcome q = importText("(RSG 0 1)(\n(nd Transform (setLocalPos 0 0\n 1)))");
    ASSERT_TRUE(q.ok) << q.error;
    expectVec(dataAs<Transform>(q.current)->getLocalMat().p(), 0, 0, 1, VEC_TOL);
}

TEST(Reading, CommentsEndAtTheLine)
{
    // A comment starts at ";" anywhere on a line and ends with the line: after the header, after a
    // statement and at a line's start, so only the first definition of $a is read and the name is
    // "1".
    const Outcome o = importText("; head\n(RSG 0 1) ; the header\n(\n"
                                 "(def $a 1); (def $a 2)\n"
                                 ";(def $a 3)\n"
                                 " (nd Transform (setName $a)) ; last\n)");
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.current->getName(), "1");

    // a ";" inside a quoted atom cuts the line too: here the name is "a and
    // the quote runs on over the next line, so the body never closes
    const Outcome q = importText("(RSG 0 1)\n(\n(nd Transform (setName \"a;b\"))\n)\n");
    EXPECT_TRUE(failsWith(q, " read the RSG content failed!"));
}

TEST(Reading, TextAfterTheBodyIsNotRead)
{
    // The text after the body's closing parenthesis, unbalanced as it is, is never parsed, so the
    // import succeeds.
    const Outcome o = importText(scene("(nd Body)") + "(garbage (((");
    EXPECT_TRUE(o.ok) << o.error;
}

// ---------------------------------------------------------------------------
// values
// ---------------------------------------------------------------------------

TEST(Values, EvalRunsLeftToRight)
{
    struct Case
    {
        const char* expression;
        const char* text;
    };
    // eval has no precedence: 1 + 2 * 3 is (1 + 2) * 3 = 9, and 10 - 4 / 2 is 6 / 2 = 3. Results
    // are floats written with nine significant digits, so 1 / 3 shows as 0.333333343, and 1 / 0
    // gives "inf", which as a name raises no error.
    const Case cases[] = {
        {"(eval 1 + 2 * 3)", "9"},
        {"(eval 10 - 4 / 2)", "3"},
        {"(eval 2 +x 3)", "5"}, // only the first character of an operator counts
        {"(eval 1 / 3)", "0.333333343"},
        {"(eval 7)", "7"},
        {"(eval (eval 2 * 3) - (eval 1 + 1))", "4"},
        {"(eval $a * 2)", "5"},
        {"(eval Nao.UseTexture)", "0"}, // an atom that is no number reads as 0
        {"(eval 1e-3 * 2)", "0.00200000009"},
        {"(eval 1 / 0)", "inf"},
        {"(eval -1 * 0.7071)", "-0.707099974"},
    };
    for (const Case& c : cases) {
        // $a is 2.5 in every case, so $a * 2 gives 5.
        EXPECT_EQ(valueOf(c.expression, "(def $a 2.5)"), c.text) << c.expression;
    }
}

TEST(Values, JoinConcatenates)
{
    // Atoms, variables, evals and nested joins are put together with nothing between them.
    EXPECT_EQ(valueOf("(join rsg/agent/ $name .rsg)", "(def $name nao)"), "rsg/agent/nao.rsg");
    EXPECT_EQ(valueOf("(join a (eval 1 + 1) (join b c))"), "a2bc");
    EXPECT_EQ(valueOf("(join ../../ $x /sphereBody)", "(def $x lhip1)"), "../../lhip1/sphereBody");
    // an empty join gives the empty text
    const Outcome o = importText(scene("(nd Transform (setName (join)))"));
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.current->getName(), "");
}

TEST(Values, DefinitionsStoreTheEvaluatedText)
{
    // a later change of $a does not reach $b
    const Outcome o =
        importText(scene("(def $a 1)(def $b (eval $a + 1))(def $a 10)(nd Transform (setName (join $a $b)))"));
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(o.current->getName(), "102");
    // a definition may use the value it replaces
    EXPECT_EQ(valueOf("(eval $v + 1)", "(def $v 1)"), "2");
}

TEST(Values, NumbersReadFromVariablesAndExpressions)
{
    // $s is the text "1.5" built by join and reads as that number; $n / 2 gives 2 and $n - 1 gives
    // 3. The atom 7abc, written directly, gives its leading number, while the error table rejects
    // 1x coming from a variable or a join.
    const Outcome o = importText(scene(R"(
        (def $x 0.5) (def $n 4) (def $s (join 1 .5))
        (nd Transform (setLocalPos $x (eval $n / 2) $s))
        (nd TimePerceptor (setInterval (eval $n - 1)))
        (nd GyroRatePerceptor (setInterval 7abc))
    )"));
    ASSERT_TRUE(o.ok) << o.error;
    // The root's children come in the order the file makes them.
    auto it = o.root->children().begin();
    expectVec(dataAs<Transform>(*it++)->getLocalMat().p(), 0.5f, 2, 1.5f, VEC_TOL);
    EXPECT_EQ(dataAs<sensor::Sensor>(*it++)->getInterval(), 3u);
    EXPECT_EQ(dataAs<sensor::Sensor>(*it++)->getInterval(), 7u); // leading number of an atom
}

TEST(Values, BoolsFromAtomsAndVariables)
{
    // Written as atoms, only true and T count as true here: c with 1 and f with yes stay out of
    // the set. Values from variables and expressions must be 0 or 1, and e's expression gives 1; d
    // is named twice, first with $one and then with $zero, and the set holds no d.
    const Outcome o = importText(scene(R"(
        (def $one 1) (def $zero 0)
        (nd BoxCollider
            (addNotCollideWithColliderName a true)
            (addNotCollideWithColliderName b T)
            (addNotCollideWithColliderName c 1)
            (addNotCollideWithColliderName d $one)
            (addNotCollideWithColliderName e (eval 2 - 1))
            (addNotCollideWithColliderName d $zero)
            (addNotCollideWithColliderName f yes))
    )"));
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_EQ(dataAs<collider::Collider>(o.current)->notCollideWith(), (std::set<std::string>{"a", "b", "e"}));
}

TEST(Values, FlagsFromAtomsAndVariables)
{
    struct Case
    {
        const char* value;
        bool expected;
    };
    // For a flag, true, True and t are true, while false, 1 and yes are not. A variable gives its
    // stored text, so $ref and $chain, both derived from $on, give "true", and $one gives "1",
    // which is false.
    const Case cases[] = {
        {"true", true}, {"True", true},  {"t", true},    {"false", false}, {"1", false},     {"yes", false},
        {"$on", true},  {"$off", false}, {"$ref", true}, {"$one", false},  {"$chain", true},
    };
    for (const Case& c : cases) {
        // Each case is a fresh import with the same definitions before the Space.
        const Outcome o = importText(
            scene(std::string("(def $on true)(def $off false)(def $ref $on)(def $one 1)(def $chain $ref)"
                              "(nd Space (disableInnerCollision ") +
                  c.value + "))"));
        ASSERT_TRUE(o.ok) << c.value << ": " << o.error;
        EXPECT_EQ(dataAs<Space>(o.current)->isInnerCollisionDisabled(), c.expected) << c.value;
    }
    // An undefined variable in a flag fails instead of counting as false.
    EXPECT_TRUE(failsWith(importText(scene("(nd Space (disableInnerCollision $nothing))")),
                          "the variable $nothing is not defined!"));
}

// ---------------------------------------------------------------------------
// scopes and templates
// ---------------------------------------------------------------------------

TEST(Scopes, NodeDefinitionsStayInTheNode)
{
    // A definition inside a node is seen by the node's later functions and by its nested nodes,
    // and a file-level one by everything after it; $top and $in give the names ab and bc.
    const Outcome inner = importText(scene(R"(
        (def $top a)
        (nd Transform (def $in b) (setName (join $top $in))
            (nd Body (setName (join $in c))))
    )"));
    ASSERT_TRUE(inner.ok) << inner.error;
    EXPECT_TRUE(inner.root->findByPath("/ab/bc"));

    // A sister node after the Transform and a statement after it no longer see $in.
    const Outcome sister = importText(scene("(nd Transform (def $in b)) (nd Body (setName $in))"));
    EXPECT_TRUE(failsWith(sister, "the variable $in is not defined!"));
    const Outcome after = importText(scene("(nd Transform (def $in b)) (def $x $in)"));
    EXPECT_TRUE(failsWith(after, "the variable $in is not defined!"));
}

TEST(Scopes, NestedFileSeesTheImportingNodeButNotTheReverse)
{
    SceneDir dir;
    // inner.rsg reads $outer, defined by the importing node before the importScene, and defines
    // $made for itself.
    dir.write("inner.rsg", scene("(def $made x)(nd Body (setName (join $outer $made)))"));
    dir.write("outer.rsg", scene("(nd Transform (def $outer o) (importScene inner.rsg) (setName $made))"));
    // The definition made inside the nested file does not come back to the importing node, so
    // setName $made fails.
    EXPECT_TRUE(failsWith(importFile(dir, "outer.rsg"), "the variable $made is not defined!"));

    // With setName before the import and no use of $made, the nested body's name joins o and x
    // under t.
    dir.write("ok.rsg", scene("(nd Transform (setName t) (def $outer o) (importScene inner.rsg))"));
    const Outcome o = importFile(dir, "ok.rsg");
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_TRUE(o.root->findByPath("/t/ox"));
}

TEST(Scopes, TemplateArgumentsAreResolvedInTheImportingNode)
{
    SceneDir dir;
    // Inside box.rsg $len is 0.25, so $twice is 0.5 and setBoxTotal gets mass 1 and sizes 0.25,
    // 0.5 and 0.25.
    dir.write("box.rsg", scene("(templ $len $name)(def $twice (eval $len * 2))"
                               "(nd Body (setName $name) (setBoxTotal 1 $len $twice $len))"));
    // $size comes from the file level and $n from the Transform's own scope; both are resolved
    // where the importScene stands.
    dir.write("robot.rsg",
              scene("(def $size 0.25)(nd Transform (setName t) (def $n thebox) (importScene box.rsg $size $n))"));
    const Outcome o = importFile(dir, "robot.rsg");
    ASSERT_TRUE(o.ok) << o.error;
    const std::shared_ptr<Body> body = dataAs<Body>(o.root->findByPath("/t/thebox"));
    ASSERT_TRUE(body);
    expectVec(body->size(), 0.25f, 0.5f, 0.25f, VEC_TOL);
    EXPECT_EQ(body->mass(), 1);
}

TEST(Scopes, EachTemplStartsFromTheFirstArgument)
{
    SceneDir dir;
    // The first templ takes x; the second again starts at x, so $b is x and $c is y, and the name
    // is xxy.
    dir.write("t.rsg", scene("(templ $a)(templ $b $c)(nd Body (setName (join $a $b $c)))"));
    dir.write("main.rsg", scene("(nd Transform (setName m) (importScene t.rsg x y))"));
    const Outcome o = importFile(dir, "main.rsg");
    ASSERT_TRUE(o.ok) << o.error;
    EXPECT_TRUE(o.root->findByPath("/m/xxy"));
}

// ---------------------------------------------------------------------------
// node classes and functions
// ---------------------------------------------------------------------------

TEST(Nodes, AliasesAndPassedOverClasses)
{
    // RigidBody makes a Body and CapsuleCollider a CCylinderCollider; the other classes here make
    // no node, and what they hold leads to no node or error either: not the Transform named
    // hidden, not the Body in the Cylinder, not the unknown frob.
    const Outcome o = importText(scene(R"(
        (nd RigidBody (setName torso))
        (nd Box (nd Transform (setName hidden)) (frob))
        (nd Cylinder (nd Body))
        (nd SingleMatNode) (nd Sphere) (nd Capsule) (nd TouchPerceptorHandler)
        (nd AgentCollisionHandler (setName handler))
        (nd CapsuleCollider (setParams 1 2))
    )"));
    ASSERT_TRUE(o.ok) << o.error;
    // Only torso and the collider are left under the root.
    ASSERT_EQ(o.root->children().size(), 2u);
    EXPECT_TRUE(dataAs<Body>(o.root->getChild("torso")));
    EXPECT_TRUE(dataAs<collider::CCylinderCollider>(o.root->children().back()));
    EXPECT_FALSE(o.root->findByPath("hidden"));
}

TEST(Nodes, EveryClassMakesItsDevice)
{
    struct Case
    {
        const char* className;
        const char* typeName; // run-time type of the device
        const char* defaultName;
    };
    // Each row gives the class written in the file, the run-time type of the device made, and the
    // name the node has when the file sets none; an alias shares the type of its class, as Body
    // and RigidBody do.
    const Case cases[] = {
        {"Space", "N5robot6device5SpaceE", "?Device"},
        {"Transform", "N5robot6device9TransformE", "Transform"},
        {"AgentAspect", "N5robot6device11AgentAspectE", "Transform"},
        {"AgentState", "N5robot6device10AgentStateE", "AgentAspect"},
        {"InitEffector", "N5robot6device8effector12InitEffectorE", "InitEffector"},
        {"SingleMatInitEffector", "N5robot6device8effector21SingleMatInitEffectorE", "InitEffector"},
        {"StaticMeshInitEffector", "N5robot6device8effector22StaticMeshInitEffectorE", "InitEffector"},
        {"BeamEffector", "N5robot6device8effector12BeamEffectorE", "BeamEffector"},
        {"SayEffector", "N5robot6device8effector11SayEffectorE", "SayEffector"},
        {"AgentSyncEffector", "N5robot6device8effector17AgentSyncEffectorE", "AgentSyncEffector"},
        {"UniversalJointEffector", "N5robot6device8effector22UniversalJointEffectorE", "?Device"},
        {"HingeEffector", "N5robot6device8effector18HingeJointEffectorE", "?Device"},
        {"Body", "N5robot6device4BodyE", "?Device"},
        {"RigidBody", "N5robot6device4BodyE", "?Device"},
        {"DragController", "N5robot6device14DragControllerE", "DragController"},
        {"BoxCollider", "N5robot6device8collider11BoxColliderE", "BoxCollider"},
        {"SphereCollider", "N5robot6device8collider14SphereColliderE", "SphereCollider"},
        {"CCylinderCollider", "N5robot6device8collider17CCylinderColliderE", "CCylinderCollider"},
        {"CapsuleCollider", "N5robot6device8collider17CCylinderColliderE", "CCylinderCollider"},
        {"TransformCollider", "N5robot6device8collider17TransformColliderE", "?Device"},
        {"ContactJointHandler", "N5robot6device8collider19ContactJointHandlerE", "ContactJointHandler"},
        {"HingeJoint", "N5robot6device5joint10HingeJointE", "HingeJoint"},
        {"FixedJoint", "N5robot6device5joint10FixedJointE", "FixedJoint"},
        {"UniversalJoint", "N5robot6device5joint14UniversalJointE", "UniversalJoint"},
        {"TimePerceptor", "N5robot6device6sensor10TimeSensorE", "TimePerceptor"},
        {"GameStatePerceptor", "N5robot6device6sensor15GameStateSensorE", "GameStatePerceptor"},
        {"HearPerceptor", "N5robot6device6sensor10HearSensorE", "HearPerceptor"},
        {"GyroRatePerceptor", "N5robot6device6sensor14GyroRateSensorE", "?Device"},
        {"Accelerometer", "N5robot6device6sensor19AccelerometerSensorE", "?Device"},
        {"VisionPerceptor", "N5robot6device6sensor12VisionSensorE", "VisionPerceptor"},
        {"RestrictedVisionPerceptor", "N5robot6device6sensor22RestrictedVisionSensorE", "RestrictedVisionSensor"},
        {"UniversalJointPerceptor", "N5robot6device6sensor20UniversalJointSensorE", "?Device"},
        {"HingePerceptor", "N5robot6device6sensor16HingeJointSensorE", "?Device"},
        {"ForceResistancePerceptor", "N5robot6device6sensor21ForceResistanceSensorE", "?Device"},
        {"Camera", "N5robot6device6sensor6CameraE", "Camera"},
        {"ObjectState", "N5robot6device11ObjectStateE", "?Device"},
    };
    for (const Case& c : cases) {
        // every class takes "switch" and "setName"
        const Outcome o = importText(
            scene(std::string("(nd ") + c.className + " (switch a (b) c) (nd Transform (setName kid)))"));
        // Stops at the first class that fails, naming it.
        ASSERT_TRUE(o.ok) << c.className << ": " << o.error;
        ASSERT_EQ(o.root->children().size(), 1u) << c.className;
        const TDeviceNodePtr n = o.root->children().front();
        // typeid on the dereferenced pointer gives the dynamic type of the device, not the
        // declared Device.
        EXPECT_STREQ(typeid(*n->data()).name(), c.typeName) << c.className;
        EXPECT_EQ(n->getName(), c.defaultName) << c.className;
        EXPECT_TRUE(n->getChild("kid")) << c.className;

        // A second import checks that setName replaces the default name.
        const Outcome named = importText(scene(std::string("(nd ") + c.className + " (setName given))"));
        ASSERT_TRUE(named.ok) << c.className << ": " << named.error;
        EXPECT_EQ(named.current->getName(), "given");
    }
}

// Each function is checked through the device it configures.
TEST(Nodes, FunctionsConfigureTheDevices)
{
    const Outcome o = importText(scene(R"(
        (nd Transform (setName t) (setLocalRotation 0 0 90) (setLocalPos 1 2 3))
        (nd Body (setName box) (setBox 2 0.1 0.2 0.3))
        (nd Body (setName sphere) (setSphereTotal 3 0.5))
        (nd Body (setName capsule) (setCapsuleTotal 4 0.1 0.6))
        (nd Body (setName added) (addBox 1 9 9 9 2 0 0 0 0 0) (addBox 1 9 9 9 0 2 0 0 0 0))
        (nd DragController (setName drag) (setAngularDrag 0.5) (setLinearDrag 0.25))
        (nd ObjectState (setName os) (setID lfoot))
        (nd SphereCollider (setName sc) (setRadius 0.05) (setLocalPosition 1 0 0) (setRotation 90 0 0))
        (nd CCylinderCollider (setName cc) (setParams 0.1 0.2))
        (nd ContactJointHandler (setName h) (setContactBounceMode false) (setContactSoftERPMode true)
            (setContactSoftCFMMode True) (setContactSlipMode t) (setContactBounceValue 0.001)
            (setMinBounceVel 10) (setContactSoftERP 0.6) (setContactSoftCFM 1e-4)
            (setContactSlip 5e-3))
        (nd RestrictedVisionPerceptor (setName v) (setViewCones 120 110) (setSenseMyPos false)
            (setSenseMyTrans true) (setSenseLine true) (setStaticSenseAxis true) (addNoise true)
            (setInterval 3))
        (nd UniversalJoint (setName u) (setAxis1 1 0 0) (setAxis2 0 0 1)
            (setLowStopDeg 1 -45) (setHighStopDeg 1 30) (setLowStopDeg 2 -99) (setJointMaxSpeed2 2)
            (setMaxMotorForce 1 10) (setCFM 0 1e-8) (setStopCFM 1 1e-8) (setStopERP 1 0.8)
            (setFudgeFactor 1 1e-5) (setBounce 1 1) (setAnchor 0 0.1 0))
        (nd FixedJoint (setName f) (setFixed))
    )"));
    ASSERT_TRUE(o.ok) << o.error;
    const TDeviceNodePtr& root = o.root;

    const std::shared_ptr<Transform> t = dataAs<Transform>(root->getChild("t"));
    // The position set after the 90 degree turn about z is kept, and the turn moves the n column
    // to (0, 1, 0).
    expectVec(t->getLocalMat().p(), 1, 2, 3, VEC_TOL);
    expectVec(t->getLocalMat().n(), 0, 1, 0, VEC_TOL);

    // setBox takes the mass first and then the three lengths; for setCapsuleTotal the radius fills
    // x and y and the length z.
    expectVec(dataAs<Body>(root->getChild("box"))->size(), 0.1f, 0.2f, 0.3f, VEC_TOL);
    EXPECT_EQ(dataAs<Body>(root->getChild("box"))->mass(), 2);
    expectVec(dataAs<Body>(root->getChild("sphere"))->size(), 0.5f, 0.5f, 0.5f, VEC_TOL);
    const std::shared_ptr<Body> capsule = dataAs<Body>(root->getChild("capsule"));
    EXPECT_EQ(capsule->mass(), 4);
    expectVec(capsule->size(), 0.1f, 0.1f, 0.6f, VEC_TOL);
    // The two addBox calls each add mass 1, at offsets (2, 0, 0) and (0, 2, 0); the total is 2 and
    // the centre of mass their mean, (1, 1, 0).
    const std::shared_ptr<Body> added = dataAs<Body>(root->getChild("added"));
    EXPECT_EQ(added->mass(), 2);
    expectVec(added->massTrans(), 1, 1, 0, VEC_TOL);

    EXPECT_EQ(dataAs<DragController>(root->getChild("drag"))->getAngularDrag(), 0.5f);
    EXPECT_EQ(dataAs<DragController>(root->getChild("drag"))->getLinearDrag(), 0.25f);
    EXPECT_EQ(dataAs<ObjectState>(root->getChild("os"))->getID(), "lfoot");

    // The collider's radius fills all three sizes, and its turn of 90 about x moves the o column
    // to (0, 0, 1).
    const std::shared_ptr<collider::SphereCollider> sc = dataAs<collider::SphereCollider>(root->getChild("sc"));
    expectVec(sc->size(), 0.05f, 0.05f, 0.05f, VEC_TOL);
    expectVec(sc->getLocalMat().p(), 1, 0, 0, VEC_TOL);
    expectVec(sc->getLocalMat().o(), 0, 0, 1, VEC_TOL);
    EXPECT_EQ(dataAs<collider::CCylinderCollider>(root->getChild("cc"))->length(), 0.2f);

    const std::shared_ptr<collider::ContactJointHandler> h =
        dataAs<collider::ContactJointHandler>(root->getChild("h"));
    EXPECT_FALSE(h->bounceMode());
    EXPECT_TRUE(h->softERPMode() && h->softCFMMode() && h->slipMode());
    EXPECT_FLOAT_EQ(h->bounceValue(), 0.001f);
    EXPECT_FLOAT_EQ(h->minBounceVel(), 10);
    EXPECT_FLOAT_EQ(h->softERP(), 0.6f);
    EXPECT_FLOAT_EQ(h->softCFM(), 1e-4f);
    EXPECT_FLOAT_EQ(h->slip(), 5e-3f);

    const std::shared_ptr<sensor::RestrictedVisionSensor> v =
        dataAs<sensor::RestrictedVisionSensor>(root->getChild("v"));
    EXPECT_EQ(v->getMaxHorizotalAngle(), 120);
    EXPECT_EQ(v->getMaxVerticalAngle(), 110);
    EXPECT_TRUE(v->senseMyTrans() && v->senseLine() && v->staticSenseAxis() && v->noise());
    EXPECT_FALSE(v->senseMyPos());
    EXPECT_EQ(v->getInterval(), 3u);

    // setAxis1 and setAxis2 fill DOF 0 and 1, while the index given to setLowStopDeg,
    // setMaxMotorForce, setCFM or setStopERP is the DOF index itself: 1 reaches DOF(1) and 0
    // reaches DOF(0).
    const std::shared_ptr<joint::UniversalJoint> u = dataAs<joint::UniversalJoint>(root->getChild("u"));
    expectVec(u->DOF(0).axis, 1, 0, 0, VEC_TOL);
    expectVec(u->DOF(1).axis, 0, 0, 1, VEC_TOL);
    EXPECT_EQ(u->getLowStopDeg(1), -45);
    EXPECT_EQ(u->getHighStopDeg(1), 30);
    EXPECT_EQ(u->getJointMaxSpeed2(), 2);
    EXPECT_EQ(u->DOF(1).maxMotorForce, 10);
    EXPECT_FLOAT_EQ(u->DOF(0).CFM, 1e-8f);
    EXPECT_FLOAT_EQ(u->DOF(1).stopERP, 0.8f);
    EXPECT_FLOAT_EQ(u->DOF(1).bounce, 1);
    expectVec(u->getAnchor(), 0, 0.1f, 0, VEC_TOL);
    EXPECT_TRUE(dataAs<joint::FixedJoint>(root->getChild("f")));
}

TEST(Nodes, HingeAxisAsVectorOrIndex)
{
    struct Case
    {
        const char* args;
        float x, y, z;
        const char* err;
    };
    // One number picks an axis by index, 0 for x, 1 for y and 2 for z, also through a variable;
    // three numbers give the axis itself. Another index prints a joint error on standard error,
    // the import goes on and the axis stays zero.
    const Case cases[] = {
        {"1", 0, 1, 0, ""},
        {"2", 0, 0, 1, ""},
        {"0 0 1", 0, 0, 1, ""},
        {"$i", 1, 0, 0, ""},
        {"5", 0, 0, 0, "[Joint Error] : do not know the mean of axis 5\n"},
    };
    for (const Case& c : cases) {
        // Standard error is captured per case and compared whole, so the valid cases must print
        // nothing.
        testing::internal::CaptureStderr();
        const Outcome o = importText(scene(std::string("(def $i 0)(nd HingeJoint (setAxis ") + c.args + "))"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.args;
        ASSERT_TRUE(o.ok) << c.args << ": " << o.error;
        expectVec(dataAs<joint::HingeJoint>(o.current)->DOF(0).axis, c.x, c.y, c.z, VEC_TOL);
    }
}

TEST(Nodes, AttachResolvesFromTheNodeMadeLast)
{
    // before a nested node: from the joint's own node
    const Outcome before = importText(scene(R"(
        (nd Transform (setName a) (nd Body (setName body)))
        (nd Transform (setName b) (nd Body (setName body))
            (nd HingeJoint (setName j) (attach ../body ../../a/body) (nd HingePerceptor (setName p))))
    )"));
    // Before the HingePerceptor is made the current node is the joint, so ../body is b's body and
    // ../../a/body is a's.
    ASSERT_TRUE(before.ok) << before.error;
    const std::shared_ptr<joint::Joint> j = dataAs<joint::Joint>(before.root->findByPath("/b/j"));
    EXPECT_EQ(j->getBody1(), dataAs<Body>(before.root->findByPath("/b/body")));
    EXPECT_EQ(j->getBody2(), dataAs<Body>(before.root->findByPath("/a/body")));
    EXPECT_EQ(before.current->getName(), "p"); // the node made last

    // after a nested node: from that node, one level deeper
    const Outcome after = importText(scene(R"(
        (nd Transform (setName a) (nd Body (setName body)))
        (nd Transform (setName b) (nd Body (setName body))
            (nd HingeJoint (setName j) (nd HingePerceptor (setName p))
                (attach ../../body ../../../a/body)))
    )"));
    ASSERT_TRUE(after.ok) << after.error;
    const std::shared_ptr<joint::Joint> k = dataAs<joint::Joint>(after.root->findByPath("/b/j"));
    EXPECT_EQ(k->getBody1(), dataAs<Body>(after.root->findByPath("/b/body")));
    EXPECT_EQ(k->getBody2(), dataAs<Body>(after.root->findByPath("/a/body")));

    // and the usual path from the joint's node fails after a nested node
    const Outcome wrong = importText(scene(R"(
        (nd Transform (setName b) (nd Body (setName body))
            (nd HingeJoint (nd HingePerceptor) (attach ../body ../body)))
    )"));
    // From the perceptor, ../body looks for a body beside it under the joint, where there is none.
    EXPECT_TRUE(failsWith(wrong, "can not find body: ../body"));
}

TEST(Nodes, FailedImportKeepsTheNodesMadeBefore)
{
    // b is added to the tree before its unknown function frob fails, so both nodes stay under the
    // root while ok is false.
    const Outcome o = importText(scene("(nd Transform (setName a)) (nd Body (setName b) (frob))"));
    EXPECT_FALSE(o.ok);
    ASSERT_EQ(o.root->children().size(), 2u);
    EXPECT_EQ(o.root->children().back()->getName(), "b");
}

} // namespace
