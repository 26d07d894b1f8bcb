// The host method registry over JNI: static methods of a Java class looked up by class path, name
// and signature in a running JavaVM (on Android the module's JavaVM, in tests an embedded one).
// Every lookup's class reference is a JNI local reference that release() deletes, so a call leaves
// no local reference behind. Java exceptions raised by a lookup or a call are cleared and logged.
#pragma once

#include <jni.h>

#include "engine/hostmethods/HostMethods.h"

namespace eng {

class JniHostRegistry : public HostMethodRegistry {
public:
    explicit JniHostRegistry(JavaVM* vm) : vm_(vm) {}

    bool lookupStatic(const std::string& classPath, const std::string& name, const std::string& signature,
                      HostMethodRef& out) override;
    // Calls a "(Ljava/lang/String;)V" method with a new Java string made from `stringArg` (deleted
    // after the call), or a "()V" method without arguments.
    void callStaticVoid(const HostMethodRef& m, const std::string* stringArg) override;
    float callStaticFloat(const HostMethodRef& m) override;
    void release(HostMethodRef& m) override;

    // The calling thread's environment, attaching the thread when it is not yet attached.
    JNIEnv* env();

private:
    JavaVM* vm_;
};

}  // namespace eng
