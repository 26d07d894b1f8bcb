// The host method registry over JNI: static methods of a Java class looked up by class path, name
// and signature in a running JavaVM (on Android the module's JavaVM, in tests an embedded one).
//
// Threads: on Android, FindClass on a thread attached from native code sees only the system class
// loader, so the host class is resolved when the registry is made, on the thread that has the
// application's class loader (JNI_OnLoad, or the activity's onCreate), and kept as a global
// reference. A class path first asked for later is resolved on the calling thread. Classes and
// method IDs are looked up once and remembered, found or not: a missing class or method logs one
// line, not one per frame while the game polls for a reward. A thread the registry attaches is
// detached when it exits.
//
// Calls: strings go to Java as UTF-16 (invalid UTF-8 becomes U+FFFD). After every JNI call a
// pending Java exception is written to the log (once per method and step) and cleared, so the game
// never runs with one pending.
#pragma once

#include <jni.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/hostmethods/HostMethods.h"

namespace eng {

class JniHostRegistry : public HostMethodRegistry {
public:
    // Resolves the classes of `classPaths` now, on the calling thread.
    explicit JniHostRegistry(JavaVM* vm, const std::vector<std::string>& classPaths = {});
    ~JniHostRegistry() override;
    JniHostRegistry(const JniHostRegistry&) = delete;
    JniHostRegistry& operator=(const JniHostRegistry&) = delete;

    bool lookupStatic(const std::string& classPath, const std::string& name, const std::string& signature,
                      HostMethodRef& out) override;
    // Calls a "(Ljava/lang/String;)V" method with a new Java string made from `stringArg` (deleted
    // after the call), or a "()V" method without arguments.
    void callStaticVoid(const HostMethodRef& m, const std::string* stringArg) override;
    float callStaticFloat(const HostMethodRef& m) override;
    // The class reference belongs to the registry; release only forgets it.
    void release(HostMethodRef& m) override;

    // The calling thread's environment, attaching the thread (until it exits) when it is not yet.
    JNIEnv* env();

private:
    jclass classFor(JNIEnv* e, const std::string& classPath);

    JavaVM* vm_;
    std::mutex mutex_;
    std::map<std::string, jclass> classes_;     // global references; null: not found
    std::map<std::string, jmethodID> methods_;  // class path + "." + name + signature; null: not found
};

}  // namespace eng
