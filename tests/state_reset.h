#ifndef LORVANE_TESTS_STATE_RESET_H
#define LORVANE_TESTS_STATE_RESET_H

// The one place where the tests put the process-wide state back: the game
// state's uniform number and side, the vision's object tables, the hearing's
// game-clock reader, the world model, the communication unit, the motion
// state (key-frame engine, head camera counter, balance watch and get-up
// counters, team player's state, kick tables), the robot model and its name
// tables.
//
// A test event listener (state_reset.cpp) calls resetForTest before and
// after every test and resetForSuite before and after every test suite, so
// that every test, with or without a fixture, starts from the same state
// whatever ran before it (the unit binary is also run shuffled).
//
// Code that adds process-wide state adds its reset to one of the two
// functions: to resetForTest when a test may change it, to resetForSuite when
// a fixture builds it once for its suite (the robot model).

namespace test_state {

/// Resets everything that one test may leave behind; keeps the robot model.
void resetForTest();

/// resetForTest, and also removes the robot model and installs the Nao's
/// name tables again.
void resetForSuite();

} // namespace test_state

#endif
