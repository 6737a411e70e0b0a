#pragma once
// A test that cannot run for want of a means of the system (a namespace, a mount, /dev/fuse, a
// loop device, a call filter) is skipped, saying which. Where the run says every such means is
// there (LUMIVO_REQUIRE_ALL_TESTS=1, as CI sets it in each step that has them), that skip is a
// failure instead: a test that stopped running shows, where a skip would pass unseen. A test
// only root can run (its name ends in AsRoot) is still skipped for an ordinary user, whose
// run lacks no means it should have; root's run takes it.
//
//     if (!volume.ready()) SKIP_FOR_WANT_OF_MEANS() << volume.why();
//
// In a helper that returns a value, wantMeans(reason), then return.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace means {

constexpr const char* kRequireAll = "LUMIVO_REQUIRE_ALL_TESTS";

// Whether this run says every means a test may want is there.
inline bool required() {
    const char* value = std::getenv(kRequireAll);
    return value && std::strcmp(value, "1") == 0;
}

// Records the want of the current test: a skip, or a failure where every means is required.
// Streamed to like gtest's own macros.
class Want {
public:
    Want(const char* file, int line) : file_(file), line_(line) {}
    void operator=(const ::testing::Message& reason) const {
        if (required()) {
            // Fatal, as the skip it stands for: a fixture's SetUp stops its test as well.
            GTEST_FAIL_AT(file_, line_) << "skipped for want of a means this run requires (" << kRequireAll
                                        << "=1): " << reason;
        } else {
            GTEST_SKIP() << reason;
        }
    }

private:
    const char* file_;
    int line_;
};

inline void wantMeans(const std::string& reason) { Want(__FILE__, __LINE__) = ::testing::Message() << reason; }

}  // namespace means

// Ends the test (or the void helper) here, for want of what the message streamed to it says.
#define SKIP_FOR_WANT_OF_MEANS() return ::means::Want(__FILE__, __LINE__) = ::testing::Message()
