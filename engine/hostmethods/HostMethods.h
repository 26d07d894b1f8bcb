// The host method registry: static methods of the host activity looked up by class path, method
// name and JNI-style signature. On Android and in the JNI tests a JVM answers; on the desktop the
// overlay host registers C++ functions under the same names. A method the host lacks is a failed
// lookup.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace eng {

// What a successful lookup hands back; release() frees the class reference (a JNI local ref).
struct HostMethodRef {
    void* classRef = nullptr;
    void* methodId = nullptr;
    std::string name;
    std::string signature;
};

class HostMethodRegistry {
public:
    virtual ~HostMethodRegistry() = default;
    virtual bool lookupStatic(const std::string& classPath, const std::string& name, const std::string& signature,
                              HostMethodRef& out) = 0;
    // "(Ljava/lang/String;)V" takes the string argument; "()V" ignores it.
    virtual void callStaticVoid(const HostMethodRef& m, const std::string* stringArg) = 0;
    // "()F".
    virtual float callStaticFloat(const HostMethodRef& m) = 0;
    virtual void release(HostMethodRef& m) = 0;
};

// Plain C++ functions under class path, name and signature (overlay host, tests). A lookup hands
// back a reference to the entry; clear() while lookups are outstanding leaves them dangling, so
// release them first.
class FunctionHostRegistry : public HostMethodRegistry {
public:
    using VoidFn = std::function<void(const std::string* arg)>;
    using FloatFn = std::function<float()>;
    void addVoid(const std::string& classPath, const std::string& name, const std::string& sig, VoidFn fn);
    void addFloat(const std::string& classPath, const std::string& name, const std::string& sig, FloatFn fn);
    void clear();

    bool lookupStatic(const std::string& classPath, const std::string& name, const std::string& signature,
                      HostMethodRef& out) override;
    void callStaticVoid(const HostMethodRef& m, const std::string* stringArg) override;
    float callStaticFloat(const HostMethodRef& m) override;
    void release(HostMethodRef& m) override;
    // Lookups whose class reference has not been released yet.
    int outstandingRefs() const { return outstanding_; }

private:
    struct Entry {
        VoidFn v;
        FloatFn f;
    };
    std::map<std::string, Entry> entries_;  // key: class path + "." + name + signature
    int outstanding_ = 0;
};

// The registry in use (an empty FunctionHostRegistry until a host installs one). Every call through
// it is written to the trace as a "host" event (method, argument, found, result); a poll (a method
// returning a value and taking no argument) is written only when its result changes.
HostMethodRegistry& hostMethods();
// Installs a registry (null: back to an empty FunctionHostRegistry); the trace of polls starts over.
void setHostMethods(std::unique_ptr<HostMethodRegistry> registry);
// The installed registry itself, without the tracing in front (to add functions to it).
HostMethodRegistry& installedHostMethods();

}  // namespace eng
