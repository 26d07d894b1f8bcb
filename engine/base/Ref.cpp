#include "engine/base/Ref.h"

#include <vector>

#include "engine/base/Log.h"

namespace eng {

namespace {

size_t liveCount = 0;

std::vector<Ref*>& pool() {
    static std::vector<Ref*> p;
    return p;
}

}  // namespace

Ref::Ref() { ++liveCount; }

Ref::~Ref() { --liveCount; }

void Ref::release() {
    if (refs_ == 0) {
        // Over-release is a bug elsewhere; refusing it keeps a double delete from happening.
        logMisuse("Ref: release of an object with no references (%p) ignored", static_cast<void*>(this));
        return;
    }
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    pool().push_back(this);
    return this;
}

size_t Ref::liveObjects() { return liveCount; }

void drainAutoreleasePool() {
    // Destructors may autorelease more objects: keep draining until the pool stays empty.
    auto& p = pool();
    while (!p.empty()) {
        std::vector<Ref*> batch;
        batch.swap(p);
        for (Ref* r : batch) r->release();
    }
}

}  // namespace eng
