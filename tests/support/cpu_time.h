// The CPU time this process has spent: what a piece of work costs, whatever else the machine
// is doing at the time.
#pragma once

#include <time.h>

inline double processCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
