/*
 * Keeps one process-wide set of perceptor and effector name tables and answers lookups in both
 * directions. The tables are built either from fixed Nao name lists or from a built humanoid
 * model. installed() owns the single copy, which is created with the Nao's tables on first use.
 * install overwrites that copy in place, and current returns a reference to it, so a reference
 * taken earlier sees the new tables. A lookup by name uses the map's ordering, while a lookup by
 * id scans the whole table.
 */
#include "core/BodyNames.h"

#include "robot/humanoid/Humanoid.h"

namespace core {

namespace {

BodyNames& installed()
{
    // The function-local static is created on the first call, whichever of current or install
    // comes first.
    static BodyNames names = BodyNames::nao();
    return names;
}

} // namespace

const BodyNames& BodyNames::current()
{
    return installed();
}

void BodyNames::install(const BodyNames& names)
{
    installed() = names;
}

BodyNames BodyNames::nao()
{
    // Degree-of-freedom ids in pre-order of the Nao's bone tree: head, right
    // arm, left arm, right leg, left leg.
    static const char* const sensors[] = {"hj1",  "hj2",  "raj1", "raj2", "raj3", "raj4", "laj1", "laj2",
                                          "laj3", "laj4", "rlj1", "rlj2", "rlj3", "rlj4", "rlj5", "rlj6",
                                          "llj1", "llj2", "llj3", "llj4", "llj5", "llj6"};
    static const char* const effectors[] = {"he1",  "he2",  "rae1", "rae2", "rae3", "rae4", "lae1", "lae2",
                                            "lae3", "lae4", "rle1", "rle2", "rle3", "rle4", "rle5", "rle6",
                                            "lle1", "lle2", "lle3", "lle4", "lle5", "lle6"};
    BodyNames names;
    // Both arrays hold 22 names in the same order, so one index pairs a joint perceptor with its
    // effector. The loop bound comes from sensors alone.
    for (unsigned int id = 0; id < sizeof(sensors) / sizeof(sensors[0]); ++id) {
        names.jointSensors[sensors[id]] = id;
        names.hingeJointEffectors[id] = effectors[id];
    }
    // Bone ids: body 0, rfoot 16, lfoot 22.
    names.gyroRates["torso"] = 0;
    names.accelerometers["torso"] = 0;
    names.forceResistances["rf"] = 16;
    names.forceResistances["lf"] = 22;
    return names;
}

BodyNames BodyNames::fromHumanoid(const robot::humanoid::Humanoid& model)
{
    // The model answers lookups by id; every perceptor id is a
    // degree-of-freedom id (joints) or a bone id (the others).
    static const std::string unknown("UnknowSensor");
    BodyNames names;
    for (unsigned int id = 0; id < model.degreeOfFreedom(); ++id) {
        const std::string& joint = model.getJointSensorName(id);
        // The model answers "UnknowSensor" for an id without such a perceptor. Skipping it keeps
        // that placeholder out of the tables.
        if (joint != unknown) {
            names.jointSensors[joint] = id;
        }
    }
    for (unsigned int id = 0; id < model.boneCount(); ++id) {
        const std::string& gyro = model.getGyroRateName(id);
        const std::string& acc = model.getAccelerometerName(id);
        const std::string& touch = model.getTouchName(id);
        const std::string& frp = model.getForceResistanceName(id);
        if (gyro != unknown) {
            names.gyroRates[gyro] = id;
        }
        if (acc != unknown) {
            names.accelerometers[acc] = id;
        }
        if (touch != unknown) {
            names.touches[touch] = id;
        }
        if (frp != unknown) {
            names.forceResistances[frp] = id;
        }
    }
    // The effector tables are taken whole from the model rather than filtered by id.
    names.hingeJointEffectors = model.getHingeJointEffectors();
    names.universalJointEffectors = model.getUniversalJointEffectors();
    return names;
}

int BodyNames::findSensorIdByName(const TSensorNameIdMap& table, std::string_view name)
{
    TSensorNameIdMap::const_iterator it = table.find(name);
    // A missing name gives -1, so callers must test for it before using the result as an index.
    return it == table.end() ? -1 : static_cast<int>(it->second);
}

const std::string& BodyNames::findSensorNameById(const TSensorNameIdMap& table, unsigned int id)
{
    static const std::string unknown("UnknowSensor");
    // Each call costs one pass over the table, because the map is keyed by name.
    for (TSensorNameIdMap::const_iterator it = table.begin(); it != table.end(); ++it) {
        if (it->second == id) {
            return it->first;
        }
    }
    // The result is a reference to a static string, so it stays valid after the call.
    return unknown;
}

} // namespace core
