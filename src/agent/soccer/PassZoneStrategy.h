#ifndef SOCCER_PASSZONESTRATEGY_H
#define SOCCER_PASSZONESTRATEGY_H

// Rates a grid of pass zones over the field and picks the best one near the
// ball. The grid covers 18 m x 12 m centred on the field centre: 9 columns
// of 2 m along x (column 0 nearest our goal) and 6 rows of 2 m along y (row
// 0 at the most negative y). A zone's score starts from a base that depends
// on the team's formation type; every team mate adds 3 to its own zone and 1
// to each neighbour, every opponent takes as much away. The best zone is the
// highest score within three columns and rows of the ball's zone (the lowest
// column, then the lowest row, among equals).
//
// Field frame of the world model: metres, our goal at x = -10.5. The whole
// computation runs in the constructor, from the world model's formation
// type, player positions and ball; the object is then only read. Think
// thread only.

namespace soccer {

struct PassZone
{
    int ourNum; ///< team mates counted in the zone
    int oppNum; ///< opponents counted in the zone
    int score;
};

class PassZoneStrategy
{
public:
    static const int x_num = 9;
    static const int y_num = 6;

    PassZoneStrategy();
    virtual ~PassZoneStrategy();

    int getBestX() const { return bestX; }
    int getBestY() const { return bestY; }

    /** The zone [column x][row y]. */
    const PassZone& zone(int x, int y) const { return zones[x][y]; }
    /** Positions looked at in the last pass over the opponents / team mates. */
    int getOppNum() const { return oppNum; }
    int getOurNum() const { return ourNum; }

    /**
     * The zone of a field point: column trunc((9 + x) / 2), row
     * trunc((6 + y) / 2), truncated towards zero; may lie outside the grid.
     */
    static void zoneOf(float x, float y, int& column, int& row);

    /** The centre of zone (@p x, @p y) on the field: (2x - 8, 2y - 5) in metres. */
    static void zoneCentre(int x, int y, float& cx, float& cy);

    /** Prints nothing; kept for debugging. */
    void Print() const {}

private:
    void ZoneDefaultInit();
    void ZoneAttackInit();
    void ZoneDefendInit();
    void CalculateOppPlayer();
    void CalculateOurPlayer();
    void CalculateBestZone();
    void CalculateScoreByPlayer(int p_x, int p_y, bool isOurTeam);

    PassZone zones[x_num][y_num];
    int xNum;
    int yNum;
    int bestX;
    int bestY;
    /// not read
    int Trust;
    float field_L;
    float field_W;
    int oppNum;
    int ourNum;
};

} // namespace soccer

#endif
