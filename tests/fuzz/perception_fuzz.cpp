// libFuzzer target over the server message parser: any byte string must give
// a perception record (with one-line diagnostics at most), never a crash,
// and a message that sfsexp reads must be read the same way by the
// tokeniser that takes over for hostile texts.
//
// Built with clang: -fsanitize=fuzzer,address,undefined, linked with the
// perception, action, configuration and parser sources and sfsexp.

#include "perception_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::ostringstream sink;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // diagnostics are expected; keep them off the terminal
    std::cerr.rdbuf(sink.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string msg(reinterpret_cast<const char*>(data), size);
    if (!fuzz_input::perceptionInputHolds(msg)) {
        std::abort();
    }
    sink.str(std::string());
    return 0;
}
