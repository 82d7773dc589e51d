#ifndef ROBOT_NODE_H
#define ROBOT_NODE_H

// Trees of shared nodes with weak links upwards.
//
// Two shapes are available, chosen by a tag type:
//  - LIST_TREE: every node keeps the ordered list of its children (the
//    robot's device tree is a list tree of devices);
//  - BINARY_TREE: every node keeps its first child and its next sister
//    (the humanoid's bone tree).
//
// A node owns its children strongly; the parent and the node itself are
// reached only through weak pointers, so releasing the root frees the whole
// tree. Nodes must be made through create(), which records the node's own
// shared pointer: a node made any other way hands out no pointer to itself
// and children added to it get an empty parent.

#include <iostream>
#include <list>
#include <memory>
#include <string>
#include <typeinfo>

namespace tree {

struct LIST_TREE
{};
struct BINARY_TREE
{};

template <class CHILDTYPE, class IMPLEMENT>
class BaseNode;

// ---------------------------------------------------------------------------
// what both shapes share: creation and the weak links to the node itself and
// to its parent
// ---------------------------------------------------------------------------
template <class CHILDTYPE>
class NodeLinks
{
public:
    typedef std::shared_ptr<CHILDTYPE> TChildPtr;
    typedef std::weak_ptr<CHILDTYPE> TWeakPtr;
    typedef std::list<TChildPtr> TChildList;

    virtual ~NodeLinks() {}

    static TChildPtr create()
    {
        TChildPtr node(new CHILDTYPE());
        node->setSelf(node);
        return node;
    }

    TChildPtr self() const { return mSelf.lock(); }

    void setSelf(const TChildPtr& s) { mSelf = s; }
    void setParent(const TWeakPtr& p) { mParent = p; }

protected:
    TWeakPtr mParent;
    TWeakPtr mSelf;
};

// ---------------------------------------------------------------------------
// list tree
// ---------------------------------------------------------------------------
template <class CHILDTYPE>
class BaseNode<CHILDTYPE, LIST_TREE> : public NodeLinks<CHILDTYPE>
{
public:
    typedef typename NodeLinks<CHILDTYPE>::TChildPtr TChildPtr;
    typedef typename NodeLinks<CHILDTYPE>::TChildList TChildList;

    // Appends child as the last child; false (and no change) for null.
    bool addChild(const TChildPtr& child)
    {
        if (!child) {
            return false;
        }
        mChildren.push_back(child);
        child->setParent(this->mSelf);
        return true;
    }

    TChildList& children() { return mChildren; }
    const TChildList& children() const { return mChildren; }

    TChildPtr parent() const { return this->mParent.lock(); }

    TChildPtr root() const
    {
        TChildPtr p = parent();
        if (p) {
            return p->root();
        }
        return this->self();
    }

protected:
    TChildList mChildren;
};

// ---------------------------------------------------------------------------
// first-child / next-sister tree
// ---------------------------------------------------------------------------
template <class CHILDTYPE>
class BaseNode<CHILDTYPE, BINARY_TREE> : public NodeLinks<CHILDTYPE>
{
public:
    typedef typename NodeLinks<CHILDTYPE>::TChildPtr TChildPtr;
    typedef std::shared_ptr<const CHILDTYPE> TConstChildPtr;
    typedef typename NodeLinks<CHILDTYPE>::TChildList TChildList;

    // The first child added becomes mChild; later ones end the chain of its
    // sisters.
    bool addChild(const TChildPtr& child)
    {
        if (!child) {
            return false;
        }
        if (!mChild) {
            mChild = child;
            child->setParent(this->mSelf);
            return true;
        }
        return mChild->addSister(child);
    }

    bool addSister(const TChildPtr& sis)
    {
        if (!sis) {
            return false;
        }
        if (!mSister) {
            mSister = sis;
            sis->setParent(this->mParent);
            return true;
        }
        return mSister->addSister(sis);
    }

    TChildPtr child() { return mChild; }
    TConstChildPtr child() const { return mChild; }
    TChildPtr sister() { return mSister; }
    TConstChildPtr sister() const { return mSister; }

    // The first child followed by its sisters, in chain order.
    TChildList children() const
    {
        TChildList result;
        for (TChildPtr c = mChild; c; c = c->mSister) {
            result.push_back(c);
        }
        return result;
    }

    TChildPtr parent() { return this->mParent.lock(); }
    TConstChildPtr parent() const { return this->mParent.lock(); }

protected:
    TChildPtr mSister;
    TChildPtr mChild;
};

// ---------------------------------------------------------------------------
// node with a payload (list tree)
// ---------------------------------------------------------------------------
template <class DATATYPE, class IMPLEMENT = LIST_TREE>
class Node : public BaseNode<Node<DATATYPE, IMPLEMENT>, IMPLEMENT>
{
public:
    typedef BaseNode<Node<DATATYPE, IMPLEMENT>, IMPLEMENT> Base;
    typedef typename Base::TChildPtr TNodePtr;
    typedef std::shared_ptr<const Node> TConstNodePtr;
    typedef typename Base::TChildList TChildList;
    typedef std::shared_ptr<DATATYPE> TDataPtr;

    static TNodePtr create(const TDataPtr& data)
    {
        TNodePtr node = Base::create();
        node->mData = data;
        return node;
    }

    TDataPtr& data() { return mData; }
    std::shared_ptr<const DATATYPE> data() const { return mData; }

    const std::string& getName() const { return mData->getName(); }

    // The first child, in list order, whose payload is named exactly name.
    TNodePtr getChild(const std::string& name) const
    {
        for (const TNodePtr& c : this->mChildren) {
            if (c->getName() == name) {
                return c;
            }
        }
        return TNodePtr();
    }

    // Walks the path from this node ("/" at the start: from the root); ".."
    // steps to the parent, any other piece to the child of that name. A
    // missing step gives null.
    TNodePtr findByPath(std::string path) const
    {
        TNodePtr cur = this->self();
        if (!path.empty() && path[0] == '/') {
            cur = this->root();
            path.erase(0, 1);
        }
        std::string::size_type start = 0;
        while (cur) {
            const std::string::size_type slash = path.find('/', start);
            if (slash == std::string::npos) {
                break;
            }
            cur = step(cur, path.substr(start, slash - start));
            start = slash + 1;
        }
        if (cur && start < path.size()) {
            cur = step(cur, path.substr(start));
        }
        return cur;
    }

    // Appends the children whose payload is a T; with recursively set, the
    // children's own matching children follow each child (two levels, not
    // the whole subtree). results is not cleared.
    template <class T>
    void listChildren(TChildList& results, bool recursively) const
    {
        for (const TNodePtr& c : this->mChildren) {
            if (std::dynamic_pointer_cast<T>(c->mData)) {
                results.push_back(c);
            }
            if (recursively) {
                c->template listChildren<T>(results, false);
            }
        }
    }

    // The first matching child; several matches are reported on stderr.
    template <class T>
    TNodePtr getTheOneChild(bool recursively) const
    {
        TChildList found;
        listChildren<T>(found, recursively);
        if (found.size() > 1) {
            std::cerr << "getTheOneChild " << getName() << " has " << found.size() << " " << typeid(T).name()
                      << std::endl;
        }
        if (found.empty()) {
            return TNodePtr();
        }
        return found.front();
    }

private:
    static TNodePtr step(const TNodePtr& from, const std::string& piece)
    {
        if (piece == "..") {
            return from->parent();
        }
        return from->getChild(piece);
    }

    TDataPtr mData;
};

} // namespace tree

#endif // ROBOT_NODE_H
