// Every test program fails a test in which the engine refuses a misuse (a line logged at the misuse
// priority: addChild of a child that has a parent, an action already running run again, a touch that
// begins twice...), unless the test expects it: an ExpectMisuse alive in the test takes the lines that
// contain its text, and fails the test when none came.
#pragma once

#include <string>

namespace testsupport {

class ExpectMisuse {
public:
    explicit ExpectMisuse(std::string text);
    ~ExpectMisuse();
    ExpectMisuse(const ExpectMisuse&) = delete;
    ExpectMisuse& operator=(const ExpectMisuse&) = delete;

    // The misuse lines it took so far.
    int seen() const;

private:
    std::string text_;
    int seen_ = 0;
    friend struct MisuseCheck;
};

}  // namespace testsupport
