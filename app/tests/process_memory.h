#pragma once
// This process's resident size as the kernel reports it, for the tests and benchmarks that
// bound what a reader may hold. No Qt and no test framework: benchmarks include it too.
#include <cstdlib>
#include <fstream>
#include <string>

namespace procmem {

// A size field of /proc/self/status in KiB: "VmRSS:" now, "VmHWM:" the peak.
inline long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::char_traits<char>::length(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
    return 0;
}

// The peak resident size from here on, over the size here.
class PeakMeter {
public:
    PeakMeter() {
        std::ofstream("/proc/self/clear_refs") << "5";  // the kernel's peak starts over
        start_ = statusKiB("VmRSS:");
    }
    long grownKiB() const { return statusKiB("VmHWM:") - start_; }
    double grownMiB() const { return double(grownKiB()) / 1024.0; }
    // What is still resident over the size at the start.
    long heldKiB() const { return statusKiB("VmRSS:") - start_; }

private:
    long start_ = 0;
};

}  // namespace procmem
