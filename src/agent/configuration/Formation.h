#ifndef CONFIGURATION_FORMATION_H
#define CONFIGURATION_FORMATION_H

#include "math/TVector.h"

#include <sexp.h>

#include <map>
#include <string>

namespace configuration {

/**
 * The formation file: for each formation and each uniform number the robot
 * model, the player's role, its beam spots and the base positions from which
 * its strategic position follows the ball.
 */
class Formation
{
public:
    /** The role of a player; each name is also its text in the file. */
    enum PlayerType
    {
        PT_GOALKEEPER = 0,
        PT_DEFENDER_CENTRAL = 1,
        PT_DEFENDER_SWEEPER = 2,
        PT_DEFENDER_WING = 3,
        PT_MIDFIELDER_SWEEPER = 4,
        PT_MIDFIELDER_CENTER = 5,
        PT_MIDFIELDER_WING = 6,
        PT_ATTACKER_WING = 7,
        PT_ATTACKER_CENTRAL = 8,
        PT_JOYSTICK = 9,
        PT_NULL = 10,
        PT_ATTACKER_9 = 11,
        PT_ATTACKER_8 = 12,
        PT_ATTACKER_7 = 13,
        PT_ATTACKER_6 = 14,
        PT_ATTACKER_5 = 15,
        PT_DEFENDER_4 = 16,
        PT_DEFENDER_3 = 17,
        PT_DEFENDER_2 = 18
    };

    /** The team's formation state. */
    enum FormationType
    {
        FT_HOME = 0,
        FT_ATTACK_MIDDLE = 1,
        FT_ATTACK_RIGHT = 2,
        FT_ATTACK_LEFT = 3,
        FT_DEFEND_MIDDLE = 4,
        FT_DEFEND_RIGHT = 5,
        FT_DEFEND_LEFT = 6,
        FT_NULL = 7
    };

    /**
     * One player entry. A key that the file leaves out keeps the value given
     * here: empty robot, PT_NULL, zero vectors and numbers.
     */
    struct FormationData
    {
        FormationData();

        std::string robot;
        PlayerType type;
        math::Vector3f beforeKickOffBeam;
        math::Vector3f ourGoalBeam;
        math::Vector3f oppGoalBeam;
        math::Vector3f oppGoalKick;
        math::Vector3f homePos;
        math::Vector3f attackPos;
        math::Vector3f defendPos;
        math::Vector2f attraction;
        math::Vector2f xRange;
        math::Vector2f yRange;
        float behindBall;
    };

    typedef std::map<unsigned int, FormationData> TPlayerDataMap;
    typedef std::map<std::string, TPlayerDataMap> TFormationDataMap;
    typedef std::map<std::string, PlayerType> TStrPlayerTypeMap;

    Formation();

    /** Reads the file; throws ClassException<Formation> when it cannot be read or is malformed. */
    void loadFile(const std::string& filename);

    /** Selects this player's entry; throws ClassException<Formation> when it is missing. */
    void setMyFormation(const std::string& formationName, unsigned int num);

    /** The selected entry; only after setMyFormation succeeded. */
    const FormationData& getMy() const { return *mMyDataPtr; }

    /** True once an entry has been selected. */
    bool hasMy() const { return mMyDataPtr != nullptr; }

    /** Every formation read so far. */
    const TFormationDataMap& formations() const { return mDatas; }

    /** The strategic position of an entry for a ball position, in the world model's formation state. */
    static math::Vector3f calStrategicPosition(const FormationData& data, const math::Vector3f& ballPos);

    /** The same for a given formation state. */
    static math::Vector3f calStrategicPosition(const FormationData& data, const math::Vector3f& ballPos,
                                               FormationType ft);

    /** The selected entry's strategic position; (0, 0, 0) while none is selected. */
    math::Vector3f calMyStrategicPos(const math::Vector3f& ballPos) const;

    /** The type named @p str; PT_NULL for any other text. */
    PlayerType getPlayerTypeByStr(const std::string& str) const;

private:
    void setupStrPlayerTypeMap();
    void parseOneFormation(const sexp_t* sexp);
    FormationData parseFormationData(const sexp_t* sexp) const;

    TFormationDataMap mDatas;
    TStrPlayerTypeMap mStrPlayerTypeMap;
    const FormationData* mMyDataPtr;
};

} // namespace configuration

#endif
