/*
 * Turns printf-style calls into lines and hands them out. Each public logging function formats its
 * arguments and passes the text to emit, which writes one decorated line to the writer or standard
 * error and then gives the bare text to the sinks. logOnce first checks its key against a set kept
 * for the whole run, until resetLogOnce clears it. The sink list and the key set are
 * function-local statics, so they exist on first use, even from another file's static initializer.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace eng {

namespace {

struct SinkEntry {
    int id;
    LogSink sink;
    void* user;
};

std::vector<SinkEntry>& sinks() {
    static std::vector<SinkEntry> s;
    return s;
}

std::set<std::string>& onceKeys() {
    static std::set<std::string> k;
    return k;
}

int nextSinkId = 1;

// Tries a stack buffer first and allocates only for long text. vsnprintf returns the full length
// without the terminator, so 511 characters still fit the 512 bytes, while 512 take a second pass
// into 513. The first pass uses a copy because it consumes the argument list. On a formatting
// error the raw format string is returned.
std::string formatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return format;
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.resize(static_cast<size_t>(n));
    return big;
}

char priorityLetter(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose: return 'V';
        case LogPriority::Debug: return 'D';
        case LogPriority::Info: return 'I';
        case LogPriority::Warn: return 'W';
        case LogPriority::Error: return 'E';
        case LogPriority::Misuse: return 'M';
    }
    // Reached only by a value cast from outside the enum.
    return 'I';
}

LogWriter writer = nullptr;

void emit(const std::string& text, const char* tag, LogPriority priority, bool platform) {
    std::string line;
    if (platform) {
        line = std::string(1, priorityLetter(priority)) + "/" + tag + ": " + text;
    } else if (priority == LogPriority::Misuse) {
        line = "misuse: " + text;
    } else {
        line = text;
    }
    if (writer) {
        writer(line.c_str(), priority);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    // A sink may remove itself (or add another) while it is called: walk a copy.
    const std::vector<SinkEntry> current = sinks();
    // Sinks get the undecorated text, with tag and priority apart. One removed during this walk is
    // still called for this line, and one added first sees the next.
    for (const SinkEntry& e : current) e.sink(e.user, text.c_str(), tag, priority, platform);
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatV(format, args);
    va_end(args);
    emit(text, "", LogPriority::Debug, false);
}

void logMisuse(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatV(format, args);
    va_end(args);
    emit(text, "", LogPriority::Misuse, false);
}

void platformLog(LogPriority priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatV(format, args);
    va_end(args);
    emit(text, tag ? tag : "", priority, true);
}

void logOnce(const char* key, const char* format, ...) {
    // The key alone decides: a second message under the same key is dropped even if its text
    // differs, and before any formatting is done. A null key counts as the empty one.
    if (!onceKeys().insert(key ? key : "").second) return;
    va_list args;
    va_start(args, format);
    const std::string text = formatV(format, args);
    va_end(args);
    emit(text, "", LogPriority::Warn, false);
}

int addLogSink(LogSink sink, void* user) {
    // Ids only count up, so a removed sink's id does not come to name a later one.
    const int id = nextSinkId++;
    sinks().push_back({id, sink, user});
    return id;
}

// An unknown id is ignored. The others keep their calling order.
void removeLogSink(int id) {
    auto& s = sinks();
    for (auto it = s.begin(); it != s.end(); ++it) {
        if (it->id == id) {
            s.erase(it);
            return;
        }
    }
}

void resetLogOnce() { onceKeys().clear(); }

void setLogWriter(LogWriter w) { writer = w; }

}  // namespace eng
