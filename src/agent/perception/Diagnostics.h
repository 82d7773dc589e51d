#ifndef PERCEPTION_DIAGNOSTICS_H
#define PERCEPTION_DIAGNOSTICS_H

#include <ostream>

namespace perception {

/**
 * Where the message parsers write their one-line diagnostics: standard
 * error, or nowhere once the budget of the message being read (see
 * DiagnosticBudget) is spent. Each call counts as one line.
 */
std::ostream& diag();

/**
 * The diagnostics of one message on the calling thread, while it lives: the
 * first max_lines lines are written, the rest only counted, and when it ends
 * one line gives their number. A hostile message of many bad lists costs a
 * few lines, not one line (and one flush) per list. Inside a budget that is
 * already active it does nothing.
 */
class DiagnosticBudget
{
public:
    static constexpr int max_lines = 8;

    DiagnosticBudget();
    ~DiagnosticBudget();
    DiagnosticBudget(const DiagnosticBudget&) = delete;
    DiagnosticBudget& operator=(const DiagnosticBudget&) = delete;

private:
    bool mActive;
};

} // namespace perception

#endif
