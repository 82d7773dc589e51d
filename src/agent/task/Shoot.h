#ifndef TASK_SHOOT_H
#define TASK_SHOOT_H

// The kick that the agent plays. After the kick's centre-of-mass shift it
// hands the body to the key-frame engine for the kicking leg's chain:
// raise the foot ("qx_kick2R"/"qx_kick2L"), swing ("qx_kick3R"/"qx_kick3L"),
// accelerate ("qx_kick4R"/"qx_kick4L"), as the key-frame data chain them,
// and then returns to "squat". Its duration is 0.8 s + the right chain's
// time + 0.6 s from its first cycle, whichever leg kicks.
//
// It also reads the two kick tables, "data/shoot_rankle-dist.data" (ankle
// angle in degrees) and "data/shoot_duration-dist.data" (acceleration
// duration in seconds), relative to the working directory, once per run at
// the first shot. Each record line holds three numbers, the key and the x
// and y of where the ball came to rest (metres), at most 29 characters,
// and is followed by one more character (an empty line); an entry is key
// to the length of (x, y). Reading ends at the end of the file or at a
// line it cannot read whole; a line without three numbers is skipped.
// Think thread only.

#include "task/BasicKick.h"

#include <istream>
#include <string>

namespace task {

class Shoot : public BasicKick
{
public:
    static const char* const ankle_table_file;
    static const char* const duration_table_file;
    /** The longest record line of a kick table, in characters. */
    static const int table_line_length = 29;

    /** A kick to @p target (global); @p maxForce: as strong as possible. */
    Shoot(const math::Vector2f& target, bool isLeftLeg, bool maxForce, Task* primary);

    /** Centre-of-mass shift, then the kicking leg's chain, then "squat"; "squat" at once when the ball ran away.
     */
    boost::shared_ptr<action::Action> perform() override;
    void generateAnkleDistTable() override;
    void generateDurationDistTable() override;
    /** The table key whose distance is nearest to the ball's distance from the target; 0 for an empty table. */
    math::AngDeg getDesiredAnkleAngle() override;
    /** 0.1 s from 3 m on or at full force, else 0.2 s. */
    float getDesiredDuration() override;

    bool isMaxForce() const { return mMaxForce; }

    /**
     * Reads kick-table records from @p is into @p table (see above);
     * @p source names the input in diagnostics. Returns the number of
     * records stored.
     */
    static int readTable(std::istream& is, const std::string& source, std::map<float, float>& table);
    /** readTable of a file; a file that can't be opened leaves the table as it is, silently. */
    static int readTableFile(const std::string& file, std::map<float, float>& table);

    /**
     * Tests only: empties both tables, makes the next shot read them again
     * and reads them from the given files.
     */
    static void resetForTest(const std::string& ankleFile = ankle_table_file,
                             const std::string& durationFile = duration_table_file);

private:
    /// the kick is to be as strong as possible
    bool mMaxForce;

    /// the next shot built reads the tables
    static bool mReadTables;
    static std::string mAnkleFile;
    static std::string mDurationFile;
};

} // namespace task

#endif
