#pragma once
// Ends the run from inside a frame callback: thrown by a front end, it
// unwinds through the demonstration and is caught in main.
//
// An exception, not an ErrorOr: the demonstration's loops are plain
// procedures that return no error codes and know nothing of front ends, so
// unwinding is the only way out of them. Nor is it a failure: closing the
// window ends a run as well as a key does.
#include <string>

namespace frontends {

struct RunEnded {
    int exit_status;
    std::string why;  // one line for standard error; empty when nothing needs saying
};

}  // namespace frontends
