/*
 * Reads the GS list, a chain of (name value) sublists, into this message's game time, play mode
 * and scores, and into the process-wide uniform number and side. Each sublist is handled by its
 * name. A bad one is reported and makes update return false, but the later sublists are still
 * read. Setting the side also rebuilds the vision's object names through
 * Vision::setupObjectsVision.
 */
#include "perception/GameState.h"

#include "perception/Diagnostics.h"

#include "parser/SexpParser.h"
#include "perception/Vision.h"

#include <cstring>
#include <iostream>
#include <string>

namespace perception {

using parser::SexpParser;
using namespace serversetting;

std::atomic<unsigned int> GameState::mUnum(0);
std::atomic<TTeamIndex> GameState::mTeamIndex(TI_NULL);

GameState::GameState() : mGameTime(0.0f), mPlayMode(PM_NULL), mScoreLeft(-1), mScoreRight(-1) {}

void GameState::setOurTeamIndex(TTeamIndex ti)
{
    mTeamIndex.store(ti);
    Vision::setupObjectsVision(ti);
}

bool GameState::update(const sexp_t* sexp)
{
    bool ok = true;
    for (const sexp_t* s = sexp; s != nullptr; s = s->next) {
        std::string name;
        // A sublist needs a readable name as its first element; anything else counts as a failure,
        // and the loop goes on with the next element.
        if (!SexpParser::isList(s) || !SexpParser::parseValue(s->list, name)) {
            diag() << "GameState::update can not get the name!\n";
            ok = false;
            continue;
        }
        const sexp_t* value = s->list->next;
        if (name == "t") {
            if (!SexpParser::parseValue(value, mGameTime)) {
                diag() << "GameState::update failed get time value\n";
                ok = false;
            }
        } else if (name == "pm") {
            std::string pm;
            if (!SexpParser::parseValue(value, pm)) {
                diag() << "GameState::update failed get play mode value\n";
                ok = false;
            }
            mPlayMode = getPlayModeByName(pm);
        } else if (name == "unum") {
            unsigned int unum = 0;
            // The uniform number stays as it was when its value can't be read.
            if (SexpParser::parseValue(value, unum)) {
                mUnum.store(unum);
            } else {
                diag() << "GameState::update failed get unum value\n";
                ok = false;
            }
        } else if (name == "team") {
            // The server names our side only once: a value that can't be
            // read or is no side leaves the known side as it is.
            std::string team;
            const TTeamIndex ti = SexpParser::parseValue(value, team) ? getTeamIndexByName(team) : TI_NULL;
            if (ti == TI_NULL) {
                diag() << "GameState::update failed get team index value\n";
                ok = false;
            } else {
                setOurTeamIndex(ti);
            }
        } else if (name == "sl" || name == "sr") {
            // goals of the left and right team (newer servers)
            int goals = 0;
            // A score that can't be read is skipped without a diagnostic and without making update
            // fail.
            if (SexpParser::parseValue(value, goals)) {
                (name == "sl" ? mScoreLeft : mScoreRight) = goals;
            }
        } else if (name == "k") {
            // accepted, not used
        } else {
            // Names not handled above are reported and make update return false, while the
            // remaining sublists are still read.
            diag() << "GameState::update unknown name: " << name << "\n";
            ok = false;
        }
    }
    return ok;
}

std::ostream& operator<<(std::ostream& os, const GameState& gs)
{
    // Prints time, play mode, side and uniform number; the scores are not written.
    return os << "(GS "
              << "(t " << gs.gameTime() << ")"
              << "(pm " << getPlayModeName(gs.getPlayMode()) << ")"
              << "(team " << getTeamIndexName(GameState::getOurTeamIndex()) << ")"
              << "(unum " << GameState::unum() << ")"
              << ")";
}

} // namespace perception
