// The singleton must refuse a second instance in every build type; this file
// is compiled as a release build would be, whatever the build type.
#ifndef NDEBUG
#define NDEBUG
#endif

#include "ClassException.h"
#include "NameOrder.h"
#include "Singleton.h"
#include "Template.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Constructing it bumps a counter, so the test can tell how many times GetSingleton built it; it
// is also used only as a type tag for ClassException, which never constructs it.
struct Counted : public Singleton<Counted>
{
    Counted() { ++constructed; }
    int value = 7;
    // This is shared by every test in the process, so the count of 1 expected below holds only if
    // nothing else builds a Counted first.
    static inline std::atomic<int> constructed{0};
};

struct Plain : public Singleton<Plain>
{};

// A singleton whose first base is polymorphic: registering it must not need
// a cast to the half-built derived object.
struct Shape
{
    virtual ~Shape() = default;
    virtual int corners() const { return 0; }
};
// The Singleton base is second here, so its subobject does not sit at the start of Square;
// corners() returning 4 shows the object handed back is the whole Square.
struct Square : public Shape, public Singleton<Square>
{
    int corners() const override { return 4; }
};

struct RaceTarget : public Singleton<RaceTarget>
{
    RaceTarget()
    {
        ++constructed;
        // The pause keeps construction in progress while the other threads arrive, so eight first
        // calls overlap; without it the race would rarely happen.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    static inline std::atomic<int> constructed{0};
};

} // namespace

TEST(Singleton, GetSingletonBuildsOnceAndReturnsTheSameObject)
{
    Counted& a = Counted::GetSingleton();
    Counted& b = Counted::GetSingleton();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(Counted::constructed, 1);
    EXPECT_EQ(a.value, 7);

    Square& s = Square::GetSingleton();
    EXPECT_EQ(s.corners(), 4);
    EXPECT_EQ(&s, &Square::GetSingleton());
}

TEST(Singleton, ConcurrentFirstUseBuildsOnce)
{
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, and join() orders those writes before the reads below,
    // so the vector needs no lock.
    std::vector<RaceTarget*> seen(8, nullptr);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i] { seen[i] = &RaceTarget::GetSingleton(); });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(RaceTarget::constructed, 1);
    for (RaceTarget* p : seen)
        EXPECT_EQ(p, seen[0]);
}

TEST(Singleton, ANewInstanceIsAllowedAfterTheFirstIsGone)
{
    {
        // Leaving this scope destroys first, and its destructor must clear the registration for
        // second to be accepted.
        Plain first;
    }
    Plain second; // would abort if the first had stayed registered
    SUCCEED();
}

TEST(SingletonDeathTest, SecondLiveInstanceStopsTheProgramEvenWithNDEBUG)
{
    // The "fast" style forks the test process straight into the statement rather than re-running
    // the test binary.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The block runs in a child process that must end with output matching the pattern; the parent
    // survives.
    EXPECT_DEATH(
        {
            Plain first;
            Plain second;
        },
        "!ms_Singleton");
}

TEST(ClassException, AppendsAndEchoesTheSystemText)
{
    testing::internal::CaptureStdout();
    // errno is set just before the constructor, so the appended system text is
    // strerror(ECONNREFUSED).
    errno = ECONNREFUSED;
    ClassException<Counted> e("Connect failed (connect())", true);
    const std::string echoed = testing::internal::GetCapturedStdout();

    const std::string expected = std::string("Connect failed (connect()): ") + std::strerror(ECONNREFUSED);
    EXPECT_EQ(std::string(e.what()), expected);
    EXPECT_EQ(echoed, expected); // no line end added
}

TEST(ClassException, WithoutSystemTextKeepsTheMessageAndWritesNothing)
{
    testing::internal::CaptureStdout();
    errno = ENOENT;
    ClassException<Counted> e("plain message", false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(e.what(), "plain message");
}

TEST(ClassException, IsCaughtByItsTag)
{
    testing::internal::CaptureStdout();
    bool caught = false;
    try {
        // Each tag gives a distinct exception type, so the Counted handler listed first must not
        // match.
        throw ClassException<Plain>("tagged", true);
    } catch (const ClassException<Counted>&) {
        ADD_FAILURE() << "caught by the wrong tag";
    } catch (const ClassException<Plain>& e) {
        caught = std::string(e.what()).rfind("tagged: ", 0) == 0;
    }
    // This ends the capture even though the echoed text is not checked, so it cannot spill into
    // later tests.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(caught);
}

TEST(MapLookups, ByKeyFallsBackToTheGreatestKey)
{
    const std::map<int, std::string> m{{1, "a"}, {5, "b"}, {9, "c"}};
    struct Case
    {
        int key;
        const char* want;
    };
    // A missing key falls back to the greatest key: 7 and 0 are absent and both give "c", the
    // value at 9.
    for (const Case& c : {Case{5, "b"}, Case{7, "c"}, Case{1, "a"}, Case{0, "c"}, Case{100, "c"}}) {
        EXPECT_EQ(getSecondRefByFirstValue(m, c.key), c.want) << "key " << c.key;
        EXPECT_EQ(getSecondValueByFirstRef(m, c.key), c.want) << "key " << c.key;
    }
    // the reference is the stored value itself
    EXPECT_EQ(&getSecondRefByFirstValue(m, 5), &m.at(5));
}

TEST(MapLookups, ByValueFindsTheFirstKeyInKeyOrder)
{
    const std::map<std::string, int> m{{"z", 2}, {"y", 3}, {"x", 2}};
    EXPECT_EQ(getFirstRefBySecondValue(m, 2), "x");
    EXPECT_EQ(getFirstRefBySecondValue(m, 3), "y");
    // 4 matches no value and gives "z", the last key in order, while the iterator form below gives
    // end().
    EXPECT_EQ(getFirstRefBySecondValue(m, 4), "z");

    EXPECT_EQ(findMapBySecondValue(m, 2)->first, "x");
    EXPECT_EQ(findMapBySecondValue(m, 4), m.end());
}

TEST(MapLookups, EmptyMapGivesDefaultValues)
{
    const std::map<int, std::string> byKey;
    EXPECT_EQ(getSecondRefByFirstValue(byKey, 3), "");
    EXPECT_EQ(getSecondValueByFirstRef(byKey, 3), "");

    const std::map<std::string, int> byValue;
    EXPECT_EQ(findMapBySecondValue(byValue, 1), byValue.end());
    EXPECT_EQ(getFirstRefBySecondValue(byValue, 1), "");

    enum Id
    {
        ID_A = 3,
        ID_B
    };
    const std::map<Id, float> ids;
    EXPECT_EQ(getSecondRefByFirstValue(ids, ID_B), 0.0f);
    // Id{} is value-initialised to 0, not to ID_A's 3, so the default is a zero enum.
    EXPECT_EQ(getFirstRefBySecondValue(std::map<Id, unsigned>{}, 2u), Id{});
}

TEST(MapLookups, ArgumentsConvertToTheMapTypes)
{
    const std::map<std::string, unsigned> m{{"head", 1u}, {"neck", 2u}};
    EXPECT_EQ(getSecondValueByFirstRef(m, "neck"), 2u); // literal for a std::string key
    EXPECT_EQ(getFirstRefBySecondValue(m, 1), "head");  // int for an unsigned value
}

// Tables looked up by an atom's text keep std::string's order, so their
// iteration (the first name of an id, say) is what it was.
TEST(MapLookups, NameOrderIsTheOrderOfStrings)
{
    // The pairs cover byte order rather than numeric or case order: "hj10" sorts before "hj2", "B"
    // before "a", and "\x80" after "\x7f" because std::string compares bytes as unsigned char.
    const std::string names[] = {"",
                                 "a",
                                 "ab",
                                 "b",
                                 "hj1",
                                 "hj10",
                                 "hj2",
                                 "laj1",
                                 "llj6",
                                 "raj4",
                                 "rlj1",
                                 "F1L",
                                 "G2R",
                                 "B",
                                 "\x7f",
                                 "\x80",
                                 "\xc3\xa9",
                                 "a b",
                                 std::string("a\0b", 3),
                                 "zz"};
    const NameLess less;
    for (const std::string& a : names) {
        for (const std::string& b : names) {
            EXPECT_EQ(less(a, b), a < b) << '"' << a << "\" < \"" << b << '"';
        }
    }
    // The map is built from unsorted pairs, so begin() below shows NameLess put "hj1" first.
    std::map<std::string, unsigned, NameLess> table{{"hj2", 1u}, {"hj1", 0u}, {"raj1", 2u}};
    // find with a string_view compiles only if NameLess is transparent, because std::string cannot
    // be built implicitly from a string_view.
    EXPECT_EQ(table.find(std::string_view("hj1"))->second, 0u);
    EXPECT_EQ(table.find("raj1")->second, 2u);
    // "hj" is only a prefix of stored keys and is not equal to any of them, so it is not found.
    EXPECT_EQ(table.find(std::string_view("hj")), table.end());
    EXPECT_EQ(table.begin()->first, "hj1");
}
