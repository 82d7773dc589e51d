#ifndef ROBOT_IMPORTER_RSGIMPORTER_H
#define ROBOT_IMPORTER_RSGIMPORTER_H

// Reader of the simulator's scene files (RSG 0.1) into the device tree.
//
// A scene file is S-expression text: the header (RSG 0 1), then one list of
// statements: "def" (variables), "templ" (the parameters of a nested file),
// and "nd" (scene nodes, whose bodies hold nested nodes, "importScene" of
// nested files, definitions and function calls that configure the node's
// device). Values may be variables ($name), atoms, or the expressions
// (eval ...) and (join ...).
//
// Every failure is raised as ClassException<RSGImporter>; the import stops at
// the first one and the tree keeps the nodes made before it.

#include "robot/device/Device.h"

#include "ClassException.h"
#include "math/TVector.h"

#include <sexp.h>

#include <map>
#include <string>
#include <vector>

namespace robot {

namespace device {
class Space;
class Transform;
class Body;
class DragController;
class ObjectState;
namespace collider {
class Collider;
class BoxCollider;
class SphereCollider;
class CCylinderCollider;
class ContactJointHandler;
} // namespace collider
namespace sensor {
class Sensor;
class VisionSensor;
class RestrictedVisionSensor;
} // namespace sensor
namespace joint {
class Joint;
class HingeJoint;
class UniversalJoint;
class FixedJoint;
} // namespace joint
} // namespace device

namespace importer {

class RSGImporter;
typedef ClassException<RSGImporter> RSGImporterException;

class RSGImporter
{
public:
    // Variables visible at one point of the import: name (with its "$")
    // to text.
    typedef std::map<std::string, std::string> TDefinesMap;
    typedef device::TDeviceNodePtr TNodePtr;

    // The folder of the simulator's data, in front of every scene path.
    static const char* const DATA_FOLDER; // "/usr/local/share/rcssserver3d/"

    // Nested imports deeper than this are refused.
    static const unsigned MAX_IMPORT_DEPTH = 32;
    // Scene nodes and expressions nested deeper than this are refused.
    static const unsigned MAX_NESTING = 256;

    // Reads scene files from DATA_FOLDER.
    RSGImporter();
    // Reads scene files from another folder (its path ends in "/"); for
    // tests, which read the scene files from a copy of the simulator's data.
    explicit RSGImporter(const std::string& dataFolder);
    virtual ~RSGImporter();

    const std::string& getDataFolder() const { return mDataFolder; }

    // Imports the scene file (path relative to the data folder) below root.
    bool import(const std::string& path, const TNodePtr& root);

    // Imports with template arguments (the first argument node, may be
    // null) and the variables of the importing node.
    bool import(const std::string& path, const sexp_t* args, const TDefinesMap& defs, const TNodePtr& node);

    // The file's text, comments cut off at ";" and lines joined with nothing
    // between them.
    bool readFile(const std::string& path, std::string& text) const;

    bool importHeader(const sexp_t* header) const;
    bool importRSG_0_1(const sexp_t* body, const sexp_t* args, const TDefinesMap& defs, const TNodePtr& node);
    bool define(const sexp_t* args, TDefinesMap& defs);
    bool readTemplate(const sexp_t* params, const sexp_t* args, TDefinesMap& defs);
    bool importScene(const sexp_t* args, const TDefinesMap& defs, const TNodePtr& node);

    // The value of one argument as T (std::string, float, int or bool).
    template <class T>
    bool calValue(const sexp_t* node, const TDefinesMap& defs, T& result);
    // The value of the variable name as T.
    template <class T>
    bool findDefs(const std::string& name, const TDefinesMap& defs, T& result) const;
    bool calVector3f(const sexp_t* node, const TDefinesMap& defs, math::Vector3f& v);
    float eval(const sexp_t* first, const TDefinesMap& defs);
    std::string join(const sexp_t* first, const TDefinesMap& defs);

    bool importNode(const sexp_t* args, const TDefinesMap& defs, const TNodePtr& parent);

    // The node created most recently by the import.
    const TNodePtr& getCurrentNode() const { return mCurrentNode; }

private:
    typedef bool (RSGImporter::*TImportFunc)(const sexp_t*, TDefinesMap, const TNodePtr&);

    template <class T>
    bool importDevice(const sexp_t* body, TDefinesMap defs, const TNodePtr& parent);

    static const std::map<std::string, TImportFunc>& deviceClasses();

    // A flag argument: an atom (or a variable holding one) that is true when
    // it begins with "t" or "T".
    bool readFlag(const sexp_t* node, const TDefinesMap& defs, bool& result) const;
    // The next argument after node, or null.
    static const sexp_t* next(const sexp_t* node) { return node ? node->next : nullptr; }

    // Calls the setter of d that setters holds under name, with the one
    // argument read from args; false when setters has no such name.
    template <class D, class V>
    bool callSetter(D& d, const std::map<std::string, void (D::*)(V)>& setters, const std::string& name,
                    const sexp_t* args, const TDefinesMap& defs);
    // The argument of a setter: a flag or a vector (either fails the import
    // when it cannot be read), or a number.
    void readArgument(const std::string& name, const sexp_t* args, const TDefinesMap& defs, bool& result);
    void readArgument(const std::string& name, const sexp_t* args, const TDefinesMap& defs,
                      math::Vector3f& result);
    void readArgument(const std::string& name, const sexp_t* args, const TDefinesMap& defs, float& result);

    // One function call on a device; false when neither its class nor a base
    // knows the name.
    bool invoke(device::Device& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs);
    bool invoke(device::Space& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs);
    bool invoke(device::Transform& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs);
    bool invoke(device::Body& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs);
    bool invoke(device::DragController& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs);
    bool invoke(device::ObjectState& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs);
    bool invoke(device::collider::Collider& d, const std::string& name, const sexp_t* args,
                const TDefinesMap& defs);
    bool invoke(device::collider::BoxCollider& d, const std::string& name, const sexp_t* args,
                const TDefinesMap& defs);
    bool invoke(device::collider::SphereCollider& d, const std::string& name, const sexp_t* args,
                const TDefinesMap& defs);
    bool invoke(device::collider::CCylinderCollider& d, const std::string& name, const sexp_t* args,
                const TDefinesMap& defs);
    bool invoke(device::collider::ContactJointHandler& d, const std::string& name, const sexp_t* args,
                const TDefinesMap& defs);
    bool invoke(device::sensor::Sensor& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs);
    bool invoke(device::sensor::VisionSensor& d, const std::string& name, const sexp_t* args,
                const TDefinesMap& defs);
    bool invoke(device::sensor::RestrictedVisionSensor& d, const std::string& name, const sexp_t* args,
                const TDefinesMap& defs);
    bool invoke(device::joint::Joint& d, const std::string& name, const sexp_t* args, const TDefinesMap& defs);
    bool invoke(device::joint::HingeJoint& d, const std::string& name, const sexp_t* args,
                const TDefinesMap& defs);
    bool invoke(device::joint::UniversalJoint& d, const std::string& name, const sexp_t* args,
                const TDefinesMap& defs);
    bool invoke(device::joint::FixedJoint& d, const std::string& name, const sexp_t* args,
                const TDefinesMap& defs);

    // Counts one level of nesting for the life of the object.
    class NestingGuard
    {
    public:
        NestingGuard(unsigned& depth, const char* what);
        ~NestingGuard() { --mDepth; }

    private:
        unsigned& mDepth;
    };

    TNodePtr mCurrentNode;
    std::string mDataFolder;
    // The files being imported, outermost first.
    std::vector<std::string> mImportStack;
    unsigned mNesting;
};

} // namespace importer
} // namespace robot

#endif // ROBOT_IMPORTER_RSGIMPORTER_H
