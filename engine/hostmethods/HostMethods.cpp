/*
 * Two registries share one interface here: a map of C++ functions, and a wrapper that forwards to
 * the installed registry and writes host events to the trace. hostMethods() hands out the wrapper,
 * one object for the whole process, so a reference to it stays good while setHostMethods() swaps
 * what lies behind it. A caller looks a method up, calls it through the HostMethodRef and then
 * releases that. The ref points into the installed registry, so release it before that registry is
 * replaced.
 */
#include "engine/hostmethods/HostMethods.h"

#include "engine/diagnostics/Trace.h"

namespace eng {

// ---- FunctionHostRegistry -------------------------------------------------------------------------

void FunctionHostRegistry::addVoid(const std::string& classPath, const std::string& name, const std::string& sig,
                                   VoidFn fn) {
    // "a/B", "run" and "()V" give the key "a/B.run()V". Adding under an existing key replaces the
    // function inside the same entry, so refs already handed out call the new one.
    entries_[classPath + "." + name + sig].v = std::move(fn);
}

void FunctionHostRegistry::addFloat(const std::string& classPath, const std::string& name, const std::string& sig,
                                    FloatFn fn) {
    entries_[classPath + "." + name + sig].f = std::move(fn);
}

void FunctionHostRegistry::clear() { entries_.clear(); }

bool FunctionHostRegistry::lookupStatic(const std::string& classPath, const std::string& name,
                                        const std::string& signature, HostMethodRef& out) {
    auto it = entries_.find(classPath + "." + name + signature);
    if (it == entries_.end()) return false;
    out.classRef = this;
    // Map entries keep their address while others are added, so the ref survives later addVoid()
    // and addFloat() calls.
    out.methodId = &it->second;
    out.name = name;
    out.signature = signature;
    ++outstanding_;
    return true;
}

void FunctionHostRegistry::callStaticVoid(const HostMethodRef& m, const std::string* stringArg) {
    auto* entry = static_cast<Entry*>(m.methodId);
    // An entry made by addFloat() alone has an empty v, and a released ref has a null methodId;
    // both end in no call.
    if (entry && entry->v) entry->v(stringArg);
}

float FunctionHostRegistry::callStaticFloat(const HostMethodRef& m) {
    auto* entry = static_cast<Entry*>(m.methodId);
    return entry && entry->f ? entry->f() : 0.0f;
}

void FunctionHostRegistry::release(HostMethodRef& m) {
    // Releasing the same ref twice stops here, so outstanding_ is not lowered a second time.
    if (!m.classRef) return;
    m.classRef = nullptr;
    m.methodId = nullptr;
    --outstanding_;
}

// ---- The registry in use, traced ------------------------------------------------------------------

namespace {

bool isPoll(const std::string& signature) {
    // rfind from position 0 tests the prefix only: "()F" is a poll, while "()V" and
    // "(Ljava/lang/String;)V" are not.
    return signature.rfind("()", 0) == 0 && signature.size() > 2 && signature.back() != 'V';
}

class TracingHostRegistry : public HostMethodRegistry {
public:
    void install(std::unique_ptr<HostMethodRegistry> registry) {
        // inner_ is never left null, which is why the forwarding methods use it unchecked.
        inner_ = registry ? std::move(registry) : std::make_unique<FunctionHostRegistry>();
        lastPoll_.clear();
    }
    HostMethodRegistry& inner() { return *inner_; }

    bool lookupStatic(const std::string& classPath, const std::string& name, const std::string& signature,
                      HostMethodRef& out) override {
        bool found = inner_->lookupStatic(classPath, name, signature, out);
        if (!found) {
            // A successful lookup writes nothing, because the call that follows is traced; a miss
            // has no call and must be written here.
            if (isPoll(signature)) {
                poll(name + signature, name, false, 0.0f);
            } else {
                trace(TraceEvent("host").str("method", name).null("argument").boolean("found", false).null("result"));
            }
        }
        return found;
    }

    void callStaticVoid(const HostMethodRef& m, const std::string* stringArg) override {
        inner_->callStaticVoid(m, stringArg);
        TraceEvent e("host");
        e.str("method", m.name);
        if (stringArg) {
            e.str("argument", *stringArg);
        } else {
            e.null("argument");
        }
        trace(e.boolean("found", true).null("result"));
    }

    float callStaticFloat(const HostMethodRef& m) override {
        float result = inner_->callStaticFloat(m);
        poll(m.name + m.signature, m.name, true, result);
        return result;
    }

    void release(HostMethodRef& m) override { inner_->release(m); }

private:
    // Writes a poll's line only when what it found or returned differs from its last line.
    void poll(const std::string& key, const std::string& method, bool found, float result) {
        PollState state{found, result};
        auto it = lastPoll_.find(key);
        // NaN differs from itself, so two NaNs are matched explicitly. Results 0, 0, 1, NaN, NaN
        // write three lines: 0, 1 and NaN.
        if (it != lastPoll_.end() && it->second.found == found &&
            (it->second.result == result || (result != result && it->second.result != it->second.result)))
            return;
        lastPoll_[key] = state;
        TraceEvent e("host");
        e.str("method", method).null("argument").boolean("found", found);
        if (found) {
            e.num("result", result);
        } else {
            e.null("result");
        }
        trace(e);
    }

    struct PollState {
        bool found = false;
        float result = 0;
    };
    std::unique_ptr<HostMethodRegistry> inner_ = std::make_unique<FunctionHostRegistry>();
    std::map<std::string, PollState> lastPoll_;
};

TracingHostRegistry& registry() {
    static TracingHostRegistry r;
    return r;
}

}  // namespace

HostMethodRegistry& hostMethods() { return registry(); }

void setHostMethods(std::unique_ptr<HostMethodRegistry> r) { registry().install(std::move(r)); }

HostMethodRegistry& installedHostMethods() { return registry().inner(); }

}  // namespace eng
