/*
 * Serves lookups and calls through JNI on whichever thread asks. Each gets that thread's JNIEnv
 * from env() first; a lookup then fills or reads the two caches under mutex_, while a call needs
 * only the ref and takes no lock. Failures end in false, zero or a skipped call. Refs lend out the
 * registry's global class references, so they must not be used after its destructor has deleted
 * them.
 */
#include "engine/hostmethods/jni/JniHostRegistry.h"

#include <string>
#include <type_traits>

#include "engine/base/Log.h"
#include "engine/base/Utf16.h"

namespace eng {

namespace {

// Detaches the thread at its exit when the registry attached it; an attached thread that exits
// without detaching aborts the process on Android and keeps DestroyJavaVM waiting elsewhere.
struct AttachedThread {
    // Stays null unless env() attached this thread, so threads attached by others are not detached
    // here.
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread attachedHere;

// Android's jni.h takes a JNIEnv**, the JDK's a void**.
template <class Vm>
jint attach(Vm* vm, void** env) {
    // The test must sit in a template: only there does if constexpr leave the branch that does not
    // fit this jni.h uncompiled.
    if constexpr (std::is_invocable_v<decltype(&Vm::AttachCurrentThread), Vm*, JNIEnv**, void*>) {
        return vm->AttachCurrentThread(reinterpret_cast<JNIEnv**>(env), nullptr);
    } else {
        return vm->AttachCurrentThread(env, nullptr);
    }
}

// The exception's own description (Throwable.toString), with the exception cleared. The references
// it makes live in a local frame of their own, freed as one.
std::string describeAndClear(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before anything else, since most JNI functions may not be called with an exception
    // pending; the local reference keeps the object for the description.
    env->ExceptionClear();
    std::string text = "unknown exception";
    if (!thrown || env->PushLocalFrame(8) != JNI_OK) {
        // A failed PushLocalFrame leaves an exception of its own pending, so it is cleared here as
        // well.
        env->ExceptionClear();
        if (thrown) env->DeleteLocalRef(thrown);
        return text;
    }
    jclass cls = env->GetObjectClass(thrown);
    jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    auto s = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
    // Looking up or running toString can itself throw; the text then stays "unknown exception".
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
    } else if (s) {
        if (const char* chars = env->GetStringUTFChars(s, nullptr)) {
            text = chars;
            env->ReleaseStringUTFChars(s, chars);
        }
    }
    // This frees cls and s. The throwable was referenced before the frame was pushed, so it needs
    // its own delete.
    env->PopLocalFrame(nullptr);
    env->DeleteLocalRef(thrown);
    return text;
}

// Logs and clears a pending Java exception so that the next JNI call is legal; true when there was
// one. Once per name and step: a missing method would otherwise be reported every frame.
bool clearException(JNIEnv* env, const char* what, const std::string& name) {
    if (!env->ExceptionCheck()) return false;
    std::string description = describeAndClear(env);
    // The step is part of the key: a method "run" that fails in GetStaticMethodID and another
    // "run" that fails in the call log one line each.
    std::string key = "jni:" + name + ":" + what;
    logOnce(key.c_str(), "host method %s: Java exception in %s: %s", name.c_str(), what, description.c_str());
    return true;
}

}  // namespace

JniHostRegistry::JniHostRegistry(JavaVM* vm, const std::vector<std::string>& classPaths) : vm_(vm) {
    JNIEnv* e = env();
    if (!e) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // The result is dropped on purpose; the call is made to fill classes_.
    for (const std::string& path : classPaths) classFor(e, path);
}

JniHostRegistry::~JniHostRegistry() {
    JNIEnv* e = env();
    if (!e) return;
    for (auto& [path, cls] : classes_) {
        if (cls) e->DeleteGlobalRef(cls);
    }
}

JNIEnv* JniHostRegistry::env() {
    if (!vm_) return nullptr;
    void* e = nullptr;
    jint rc = vm_->GetEnv(&e, JNI_VERSION_1_6);
    if (rc == JNI_EDETACHED) {
        if (attach(vm_, &e) != JNI_OK) return nullptr;
        // Marks the thread for detaching at its exit. A thread that GetEnv found attached never
        // gets here.
        attachedHere.vm = vm_;
    } else if (rc != JNI_OK) {
        return nullptr;
    }
    return static_cast<JNIEnv*>(e);
}

// The caller holds mutex_, as the constructor and lookupStatic() do, because this reads and writes
// classes_.
jclass JniHostRegistry::classFor(JNIEnv* e, const std::string& classPath) {
    auto it = classes_.find(classPath);
    if (it != classes_.end()) return it->second;
    jclass global = nullptr;
    if (jclass local = e->FindClass(classPath.c_str())) {
        // A local reference is valid only on its own thread and for a limited time; the global one
        // can be cached and used from other threads.
        global = static_cast<jclass>(e->NewGlobalRef(local));
        e->DeleteLocalRef(local);
    } else {
        clearException(e, "FindClass", classPath);
    }
    classes_[classPath] = global;
    return global;
}

bool JniHostRegistry::lookupStatic(const std::string& classPath, const std::string& name, const std::string& signature,
                                   HostMethodRef& out) {
    JNIEnv* e = env();
    if (!e) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    jclass cls = classFor(e, classPath);
    if (!cls) return false;
    const std::string key = classPath + "." + name + signature;
    auto it = methods_.find(key);
    if (it == methods_.end()) {
        jmethodID found = e->GetStaticMethodID(cls, name.c_str(), signature.c_str());
        if (!found) clearException(e, "GetStaticMethodID", name);
        // A null ID is stored too, so the next lookup of this key skips JNI and fails at the check
        // below.
        it = methods_.emplace(key, found).first;
    }
    if (!it->second) return false;
    out.classRef = cls;
    out.methodId = it->second;
    out.name = name;
    out.signature = signature;
    return true;
}

void JniHostRegistry::callStaticVoid(const HostMethodRef& m, const std::string* stringArg) {
    JNIEnv* e = env();
    if (!e || !m.classRef || !m.methodId) return;
    auto cls = static_cast<jclass>(m.classRef);
    auto method = static_cast<jmethodID>(m.methodId);
    if (m.signature == "(Ljava/lang/String;)V") {
        // A null stringArg reaches Java as an empty string, not as null.
        std::u16string units = utf16FromUtf8(stringArg ? *stringArg : std::string());
        // The length counts UTF-16 units, not bytes: "é" is two bytes in UTF-8 but one unit here.
        jstring text = e->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
        if (!text) {
            clearException(e, "NewString", m.name);
            return;
        }
        e->CallStaticVoidMethod(cls, method, text);
        clearException(e, "the call", m.name);
        // A natively attached thread may not return to Java for a long time, so without this
        // delete each call would leave one more local reference behind.
        e->DeleteLocalRef(text);
    } else {
        e->CallStaticVoidMethod(cls, method);
        clearException(e, "the call", m.name);
    }
}

float JniHostRegistry::callStaticFloat(const HostMethodRef& m) {
    JNIEnv* e = env();
    if (!e || !m.classRef || !m.methodId) return 0.0f;
    jfloat value = e->CallStaticFloatMethod(static_cast<jclass>(m.classRef), static_cast<jmethodID>(m.methodId));
    // With an exception thrown, the returned value means nothing, so zero is given instead.
    if (clearException(e, "the call", m.name)) return 0.0f;
    return value;
}

void JniHostRegistry::release(HostMethodRef& m) {
    m.classRef = nullptr;
    m.methodId = nullptr;
}

}  // namespace eng
