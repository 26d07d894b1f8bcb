#include "engine/hostmethods/jni/JniHostRegistry.h"

#include <string>

#include "engine/base/Log.h"

namespace eng {

namespace {

// Clears a pending Java exception so that the next JNI call is legal; true when there was one.
bool clearException(JNIEnv* env, const char* what, const std::string& name) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    // Once per name: a missing method is asked for every frame while a video reward is awaited.
    std::string key = "jni:" + name + ":" + what;
    logOnce(key.c_str(), "host method %s: Java exception in %s", name.c_str(), what);
    return true;
}

}  // namespace

JNIEnv* JniHostRegistry::env() {
    if (!vm_) return nullptr;
    void* e = nullptr;
    jint rc = vm_->GetEnv(&e, JNI_VERSION_1_6);
    if (rc == JNI_EDETACHED) {
        if (vm_->AttachCurrentThread(&e, nullptr) != JNI_OK) return nullptr;
    } else if (rc != JNI_OK) {
        return nullptr;
    }
    return static_cast<JNIEnv*>(e);
}

bool JniHostRegistry::lookupStatic(const std::string& classPath, const std::string& name,
                                   const std::string& signature, HostMethodRef& out) {
    JNIEnv* e = env();
    if (!e) return false;
    jclass cls = e->FindClass(classPath.c_str());
    if (!cls) {
        clearException(e, "FindClass", classPath);
        return false;
    }
    jmethodID method = e->GetStaticMethodID(cls, name.c_str(), signature.c_str());
    if (!method) {
        clearException(e, "GetStaticMethodID", name);
        e->DeleteLocalRef(cls);
        return false;
    }
    out.classRef = cls;
    out.methodId = method;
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
        jstring text = e->NewStringUTF(stringArg ? stringArg->c_str() : "");
        if (!text) {
            clearException(e, "NewStringUTF", m.name);
            return;
        }
        e->CallStaticVoidMethod(cls, method, text);
        clearException(e, "the call", m.name);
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
    if (clearException(e, "the call", m.name)) return 0.0f;
    return value;
}

void JniHostRegistry::release(HostMethodRef& m) {
    JNIEnv* e = env();
    if (e && m.classRef) e->DeleteLocalRef(static_cast<jobject>(m.classRef));
    m.classRef = nullptr;
    m.methodId = nullptr;
}

}  // namespace eng
