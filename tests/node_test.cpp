// Tests of the list tree and the first-child/next-sister tree.

#include <gtest/gtest.h>

#include "robot/Node.h"

#include <string>
#include <vector>

namespace {

// Small payload hierarchy standing in for devices.
struct Item
{
    // The empty default name lets the fixture build an empty-named node, which the path "a//" then
    // reaches.
    explicit Item(const std::string& n = "") : mName(n) {}
    // The virtual destructor makes Item polymorphic, so the typed lookups can tell a Frame,
    // SubFrame or Mass payload from a plain Item, and typeid(Mass) can name the dynamic type.
    virtual ~Item() {}
    const std::string& getName() const { return mName; }
    std::string mName;
};
struct Frame : Item
{
    using Item::Item;
};
// SubFrame is a Frame, so listChildren<Frame> is expected to report S and S1 as well.
struct SubFrame : Frame
{
    using Frame::Frame;
};
struct Mass : Item
{
    using Item::Item;
};

typedef tree::Node<Item, tree::LIST_TREE> ItemNode;
typedef ItemNode::TNodePtr ItemPtr;

// Nodes are made through create; the last list-tree test shows that a node built without it gives
// its children no parent.
ItemPtr make(const std::string& name)
{
    return ItemNode::create(std::make_shared<Item>(name));
}

template <class T>
ItemPtr makeAs(const std::string& name)
{
    return ItemNode::create(std::make_shared<T>(name));
}

// Checks that addChild accepted the child and returns it, so the fixture can hang the next node
// straight on it.
ItemPtr add(const ItemPtr& parent, const ItemPtr& child)
{
    EXPECT_TRUE(parent->addChild(child));
    return child;
}

// Keeps the list order, so the tests compare the order of children as well as their names.
std::vector<std::string> names(const ItemNode::TChildList& l)
{
    std::vector<std::string> out;
    for (const ItemPtr& n : l) {
        out.push_back(n->getName());
    }
    return out;
}

// root "/" - a - b - c
//          \ x
//          \ b   (second child named b under the root: never reached by name)
class ListTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Insertion order matters: the root's children come out as a, x, b, and a holds b before
        // the empty-named node.
        root = make("/");
        a = add(root, make("a"));
        b = add(a, make("b"));
        c = add(b, make("c"));
        x = add(root, make("x"));
        b2 = add(root, make("b"));
        blank = add(a, make(""));
    }
    ItemPtr root, a, b, c, x, b2, blank;
};

TEST_F(ListTreeTest, LinksParentSelfAndRoot)
{
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(root->self(), root);
    EXPECT_EQ(c->parent(), b);
    EXPECT_EQ(c->root(), root);
    EXPECT_EQ(root->root(), root);
    // children() keeps the order of addChild, and c's root is found by walking up through b and a.
    EXPECT_EQ(names(root->children()), (std::vector<std::string>{"a", "x", "b"}));
}

TEST_F(ListTreeTest, RefusesNullChild)
{
    EXPECT_FALSE(a->addChild(ItemPtr()));
    // The refused null child adds nothing, so a still holds only b and the empty-named node.
    EXPECT_EQ(a->children().size(), 2u);
}

TEST_F(ListTreeTest, GetChildTakesTheFirstOfEqualNamesAndIsCaseSensitive)
{
    ItemPtr again = add(a, make("b"));
    // The duplicate b is appended after the first one, and the lookup returns the first exact
    // match.
    EXPECT_EQ(a->getChild("b"), b);
    EXPECT_NE(a->getChild("b"), again);
    EXPECT_EQ(a->getChild("B"), nullptr);
    EXPECT_EQ(a->getChild("zz"), nullptr);
}

TEST_F(ListTreeTest, FindByPath)
{
    struct Case
    {
        ItemPtr from;
        const char* path;
        ItemPtr expected;
    };
    // Each piece of a relative path names one child of the current node, and ".." names its
    // parent. From b, "../x" steps up to a and finds no x among a's children. "../../x" reaches
    // the root, whose child x exists. A leading "/" restarts at the root.
    const Case cases[] = {
        {c, "/", root}, // the root from anywhere
        {b, "", b},     // empty path: the node itself
        {root, "a/b/c", c},
        {root, "a/b/c/", c}, // a trailing "/" changes nothing
        {root, "a/b/", b},
        {c, "/a/b", b}, // absolute from a deep node
        {c, "/x", x},
        {b, "../x", nullptr}, // x is not a child of a
        {b, "../../x", x},
        {c, "../../..", root},
        {root, "..", nullptr}, // no parent above the root
        {root, "../a", nullptr},
        {root, "a/zz/c", nullptr}, // missing name in the middle
        {root, "a/./b", nullptr},  // "." has no special meaning
        {root, "a//", blank},      // an empty piece looks for an empty name
        {root, "b", b2},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.from->findByPath(k.path), k.expected) << "path '" << k.path << "' from " << k.from->getName();
    }
}

TEST(ListTree, SisterOfAJointIsReachedThroughTheParent)
{
    ItemPtr bone = make("lshank");
    ItemPtr body = add(bone, make("boxBody"));
    ItemPtr joint = add(bone, make("HingeJoint"));
    // The joint's parent is the bone, so ".." from the joint reaches the body hung beside it.
    EXPECT_EQ(joint->findByPath("../boxBody"), body);
}

TEST(ListTree, ListChildrenReachesTwoLevelsAndAppends)
{
    // root holds transform X, which holds transform Y, which holds Z; a mass
    // and a sub-class of transform sit beside them.
    ItemPtr root = make("/");
    ItemPtr X = add(root, makeAs<Frame>("X"));
    ItemPtr Y = add(X, makeAs<Frame>("Y"));
    add(Y, makeAs<Frame>("Z"));
    add(X, makeAs<Mass>("m"));
    ItemPtr S = add(root, makeAs<SubFrame>("S"));
    add(S, makeAs<SubFrame>("S1"));
    add(root, makeAs<Mass>("M"));

    ItemNode::TChildList found;
    // With true the search covers the children and their children, so Y under X and S1 under S are
    // found. Z sits a third level down and is not found. Each child is followed by what is found
    // under it before the next child.
    root->listChildren<Frame>(found, true);
    EXPECT_EQ(names(found), (std::vector<std::string>{"X", "Y", "S", "S1"}));

    ItemNode::TChildList flat;
    flat.push_back(S);
    // With false only direct children are looked at. They are appended after what the list already
    // holds, so S appears twice.
    root->listChildren<Frame>(flat, false);
    EXPECT_EQ(names(flat), (std::vector<std::string>{"S", "X", "S"}));

    ItemNode::TChildList masses;
    root->listChildren<Mass>(masses, true);
    // X is not a Mass but is still searched, so m under it comes before the root's own M.
    EXPECT_EQ(names(masses), (std::vector<std::string>{"m", "M"}));
}

TEST(ListTree, GetTheOneChildReportsSeveralMatches)
{
    ItemPtr n = make("holder");
    ItemPtr first = add(n, makeAs<Mass>("one"));
    add(n, makeAs<Mass>("two"));

    testing::internal::CaptureStderr();
    // With two matches the first one is returned, and the count and the type's typeid name go to
    // stderr.
    EXPECT_EQ(n->getTheOneChild<Mass>(false), first);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string("getTheOneChild holder has 2 ") + typeid(Mass).name() + "\n");

    testing::internal::CaptureStderr();
    EXPECT_EQ(n->getTheOneChild<Frame>(false), nullptr);
    // No match gives null and writes nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ListTree, ReleasingTheRootFreesTheTree)
{
    std::weak_ptr<ItemNode> leaf;
    std::weak_ptr<Item> payload;
    {
        // Only these local pointers hold the root; once they leave the scope, the test expects
        // every node and its payload to be freed.
        ItemPtr root = make("/");
        ItemPtr mid = add(root, make("mid"));
        ItemPtr l = add(mid, make("leaf"));
        leaf = l;
        payload = l->data();
    }
    EXPECT_TRUE(leaf.expired());
    EXPECT_TRUE(payload.expired());
}

TEST(ListTree, NodeMadeWithoutCreateGivesAnEmptyParent)
{
    // A node made on the stack has no shared owner. addChild still succeeds, but the child's
    // parent comes out null.
    ItemNode loose;
    ItemPtr child = make("c");
    EXPECT_TRUE(loose.addChild(child));
    EXPECT_EQ(child->parent(), nullptr);
}

// bone-like tree
struct Limb : tree::BaseNode<Limb, tree::BINARY_TREE>
{
    // Tag that lets the tests check the order of children.
    int mTag = 0;
};
typedef std::shared_ptr<Limb> LimbPtr;

LimbPtr limb(int tag)
{
    LimbPtr l = Limb::create();
    l->mTag = tag;
    return l;
}

TEST(BinaryTree, ChildrenKeepTheirOrderAndParent)
{
    LimbPtr mother = limb(0);
    LimbPtr k1 = limb(1), k2 = limb(2), k3 = limb(3);
    EXPECT_TRUE(mother->addChild(k1));
    EXPECT_TRUE(mother->addChild(k2));
    EXPECT_TRUE(mother->addChild(k3));
    EXPECT_FALSE(mother->addChild(LimbPtr()));
    EXPECT_FALSE(mother->addSister(LimbPtr()));

    std::vector<int> tags;
    for (const LimbPtr& c : mother->children()) {
        tags.push_back(c->mTag);
        EXPECT_EQ(c->parent(), mother);
    }
    EXPECT_EQ(tags, (std::vector<int>{1, 2, 3}));
    // These are the first-child/next-sister links: child() is the first child, each sister() is
    // the next one, and the last sister is null.
    EXPECT_EQ(mother->child(), k1);
    EXPECT_EQ(k1->sister(), k2);
    EXPECT_EQ(k3->sister(), nullptr);
    EXPECT_TRUE(k3->children().empty());
    EXPECT_EQ(mother->self(), mother);
}

TEST(BinaryTree, SisterOfARootHasNoParent)
{
    LimbPtr a = limb(1), b = limb(2);
    // Adding a sister to a root links the two but gives b no parent, since a has none.
    EXPECT_TRUE(a->addSister(b));
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(a->sister(), b);
}

} // namespace
