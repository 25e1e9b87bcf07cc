#pragma once
// Ends the run from inside a frame callback: thrown by a front end, it
// unwinds through the demonstration and is caught in main.
#include <string>

namespace frontends {

struct RunEnded {
    int exit_status;
    std::string why;  // one line for standard error; empty when nothing needs saying
};

}  // namespace frontends
