#include "perception/Diagnostics.h"

#include <iostream>

namespace perception {

namespace {

// lines the active budget still allows; negative while none is active
thread_local int tlLinesLeft = -1;
thread_local long tlLinesHeld = 0;

std::ostream& nowhere()
{
    thread_local std::ostream sink(nullptr); // no buffer: every write is dropped
    return sink;
}

} // namespace

std::ostream& diag()
{
    if (tlLinesLeft < 0) {
        return std::cerr;
    }
    if (tlLinesLeft > 0) {
        --tlLinesLeft;
        return std::cerr;
    }
    ++tlLinesHeld;
    return nowhere();
}

DiagnosticBudget::DiagnosticBudget() : mActive(tlLinesLeft < 0)
{
    if (mActive) {
        tlLinesLeft = max_lines;
        tlLinesHeld = 0;
    }
}

DiagnosticBudget::~DiagnosticBudget()
{
    if (!mActive) {
        return;
    }
    if (tlLinesHeld > 0) {
        std::cerr << "[Perception] " << tlLinesHeld << " more diagnostics of this message are not shown"
                  << std::endl;
    }
    tlLinesLeft = -1;
    tlLinesHeld = 0;
}

} // namespace perception
