// The misuse check of misuse_check.h: a log sink, installed before main, for the whole test program.
#include "tests/support/misuse_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/base/Log.h"

namespace testsupport {

// A log line at the misuse priority goes to the first live ExpectMisuse, in order of construction,
// whose text it contains; with no match it fails the running test. Expectations enter the list in
// their constructor and leave it in their destructor, which also fails the test if they took no
// line. One mutex guards the list and the counts.
struct MisuseCheck {
    std::mutex mutex;
    std::vector<ExpectMisuse*> expected;

    // Built on first use, so a line logged during static initialization, before main, already
    // finds it.
    static MisuseCheck& instance() {
        static MisuseCheck check;
        return check;
    }

    static void line(void*, const char* text, const char*, eng::LogPriority priority, bool) {
        if (priority != eng::LogPriority::Misuse) return;
        const std::string t = text ? text : "";
        {
            MisuseCheck& c = instance();
            std::lock_guard<std::mutex> lock(c.mutex);
            for (ExpectMisuse* e : c.expected) {
                if (t.find(e->text_) != std::string::npos) {
                    ++e->seen_;
                    return;
                }
            }
        }
        // The lock is released by now, so a line logged while the failure is reported cannot lock
        // the mutex twice.
        ADD_FAILURE() << "the engine refused a misuse: " << t
                      << " (a test that means it says so with testsupport::ExpectMisuse)";
    }
};

namespace {
const int kSink = eng::addLogSink(&MisuseCheck::line, nullptr);
}  // namespace

ExpectMisuse::ExpectMisuse(std::string text) : text_(std::move(text)) {
    MisuseCheck& c = MisuseCheck::instance();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.expected.push_back(this);
}

ExpectMisuse::~ExpectMisuse() {
    {
        // Once off the list, no other thread can count into seen_, so the check below reads it
        // unlocked.
        MisuseCheck& c = MisuseCheck::instance();
        std::lock_guard<std::mutex> lock(c.mutex);
        c.expected.erase(std::remove(c.expected.begin(), c.expected.end(), this), c.expected.end());
    }
    EXPECT_GT(seen_, 0) << "the misuse \"" << text_ << "\" was expected but never refused";
}

int ExpectMisuse::seen() const {
    std::lock_guard<std::mutex> lock(MisuseCheck::instance().mutex);
    return seen_;
}

}  // namespace testsupport
