#ifndef CORE_BODYNAMES_H
#define CORE_BODYNAMES_H

#include <map>
#include <string>
#include <string_view>

#include "NameOrder.h"

namespace robot {
namespace humanoid {
class Humanoid;
}
} // namespace robot

namespace core {

/**
 * The robot model's name tables that the perceptor parsers and the joint
 * command text read: perceptor names to ids and degree-of-freedom ids to
 * effector names.
 *
 * The configuration installs the tables of the humanoid model it built
 * (fromHumanoid); until then the Nao's tables are installed (nao(), the same
 * as the real Nao gives), so that code without a built model, such as tests,
 * reads the Nao's names.
 *
 * The tables are installed on the main thread before the agent's threads
 * start and are only read afterwards.
 */
struct BodyNames
{
    /// looked up by any text, so that a name read from a message needs no copy
    typedef std::map<std::string, unsigned int, NameLess> TSensorNameIdMap;
    typedef std::map<unsigned int, std::string> TEffectorNameMap;

    TSensorNameIdMap jointSensors;            ///< joint perceptor name -> degree-of-freedom id
    TSensorNameIdMap gyroRates;               ///< gyroscope name -> id
    TSensorNameIdMap accelerometers;          ///< accelerometer name -> id
    TSensorNameIdMap touches;                 ///< touch perceptor name -> id
    TSensorNameIdMap forceResistances;        ///< foot pressure perceptor name -> id
    TEffectorNameMap hingeJointEffectors;     ///< id -> hinge effector name
    TEffectorNameMap universalJointEffectors; ///< first id -> universal effector name

    /** The installed tables (the Nao's until something else is installed). */
    static const BodyNames& current();

    /** Replaces the installed tables. */
    static void install(const BodyNames& names);

    /** The tables of the Nao model: 22 hinge joints, ids in the model's pre-order. */
    static BodyNames nao();

    /** The tables of a built humanoid model. */
    static BodyNames fromHumanoid(const robot::humanoid::Humanoid& model);

    /** The id stored under @p name, -1 when the table has none. */
    static int findSensorIdByName(const TSensorNameIdMap& table, std::string_view name);

    /** The first name (in name order) stored with @p id, "UnknowSensor" when none. */
    static const std::string& findSensorNameById(const TSensorNameIdMap& table, unsigned int id);
};

} // namespace core

#endif
