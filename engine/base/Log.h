// The engine's log. On the desktop each call writes one line to standard error, and when a trace is
// being written it also goes there as a "log" event.
#pragma once

namespace eng {

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6, Misuse = 9 };

// printf-style development log line.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A platform log line with a priority and a tag (Android's log on a phone, standard error here).
void platformLog(LogPriority priority, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

// A call the engine refuses because its caller got it wrong (addChild of a child that has a parent,
// an action already running run again, a touch that begins twice): logged at a priority of its own,
// written "misuse: ..." on standard error, so that the tests and the whole-program runs fail on it
// and a new fault of that kind does not pass unseen. The game plays on.
void logMisuse(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs a problem at most once per key (an asset's file name, say), so a missing file does not
// flood the log when it is asked for every frame.
void logOnce(const char* key, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Observers see every line (the trace writer, tests). Returns an id for removal.
using LogSink = void (*)(void* user, const char* text, const char* tag, LogPriority priority, bool platform);
int addLogSink(LogSink sink, void* user);
void removeLogSink(int id);
// Forgets the keys of logOnce (tests).
void resetLogOnce();

// Where each line goes instead of standard error, with its priority: the browser's console, which
// has levels of its own. The line is as standard error shows it, without the newline; null goes
// back to standard error. Sinks see the lines either way.
using LogWriter = void (*)(const char* line, LogPriority priority);
void setLogWriter(LogWriter writer);

}  // namespace eng
