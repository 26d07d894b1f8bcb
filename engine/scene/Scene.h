// The root of a screen's tree. The scene manager holds the running scene.
#pragma once

#include "engine/scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    std::string describeClass() const override { return "Scene"; }

protected:
    Scene();
};

}  // namespace eng
