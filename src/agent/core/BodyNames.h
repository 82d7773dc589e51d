#ifndef CORE_BODYNAMES_H
#define CORE_BODYNAMES_H

#include <map>
#include <string>

namespace core {

/**
 * The robot model's name tables that the perceptor parsers and the joint
 * command text read: perceptor names to ids and degree-of-freedom ids to
 * effector names.
 *
 * STAND-IN until the humanoid model lands: the configuration installs the
 * built-in tables of nao() when it selects the Nao. Once
 * robot::humanoid::Humanoid exists, the configuration installs the tables of
 * the model it built instead (its getHingeJointEffectors(),
 * getUniversalJointEffectors() and the five sensor name maps), and nao()
 * remains only for tests that run without the scene files.
 *
 * The tables are installed on the main thread before the agent's threads
 * start and are only read afterwards.
 */
struct BodyNames
{
    typedef std::map<std::string, unsigned int> TSensorNameIdMap;
    typedef std::map<unsigned int, std::string> TEffectorNameMap;

    TSensorNameIdMap jointSensors;     ///< joint perceptor name -> degree-of-freedom id
    TSensorNameIdMap gyroRates;        ///< gyroscope name -> id
    TSensorNameIdMap accelerometers;   ///< accelerometer name -> id
    TSensorNameIdMap touches;          ///< touch perceptor name -> id
    TSensorNameIdMap forceResistances; ///< foot pressure perceptor name -> id
    TEffectorNameMap hingeJointEffectors;     ///< id -> hinge effector name
    TEffectorNameMap universalJointEffectors; ///< first id -> universal effector name

    /** The installed tables (the Nao's until something else is installed). */
    static const BodyNames& current();

    /** Replaces the installed tables. */
    static void install(const BodyNames& names);

    /** The tables of the Nao model: 22 hinge joints, ids in the model's pre-order. */
    static BodyNames nao();

    /** The id stored under @p name, -1 when the table has none. */
    static int findSensorIdByName(const TSensorNameIdMap& table, const std::string& name);

    /** The first name (in name order) stored with @p id, "UnknowSensor" when none. */
    static const std::string& findSensorNameById(const TSensorNameIdMap& table, unsigned int id);
};

} // namespace core

#endif
