/*
 * Turns a node tree into JSON text by a depth-first walk that appends to a single string. The
 * running scene is looked up at the time of each call, and the file version writes that same text
 * plus a final newline.
 */
#include "engine/diagnostics/NodeDump.h"

#include <cstdio>

#include "engine/diagnostics/Trace.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Sprite.h"

namespace eng {

namespace {

std::string pair(float a, float b) { return "[" + jsonNumber(a) + "," + jsonNumber(b) + "]"; }

// Appends one object with no comma or newline after it; the loop over the parent's children adds
// those. Strings go through jsonQuote and fractional numbers through jsonNumber, so quotes in a
// name or a non-finite value still give valid JSON.
void dump(const Node& n, int depth, std::string& out) {
    const Size cs = n.getContentSize();
    // Starts from the node's own content rectangle, so children that reach outside it do not widen
    // the box.
    const Rect box = n.nodeToWorldTransform().apply(Rect(0, 0, cs.width, cs.height));
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += "{\"class\":" + jsonQuote(n.describeClass());
    if (auto* sprite = dynamic_cast<const Sprite*>(&n)) out += ",\"file\":" + jsonQuote(sprite->getFileName());
    out += ",\"position\":" + pair(n.getPositionX(), n.getPositionY());
    out += ",\"anchor\":" + pair(n.getAnchorPoint().x, n.getAnchorPoint().y);
    out += ",\"size\":" + pair(cs.width, cs.height);
    out += ",\"box\":[" + jsonNumber(box.origin.x) + "," + jsonNumber(box.origin.y) + "," + jsonNumber(box.size.width) +
           "," + jsonNumber(box.size.height) + "]";
    out += ",\"scale\":" + pair(n.getScaleX(), n.getScaleY());
    out += ",\"rotation\":" + jsonNumber(n.getRotationX()) + ",\"rotationY\":" + jsonNumber(n.getRotationY());
    out += ",\"opacity\":" + std::to_string(n.getOpacity());
    out += ",\"tag\":" + std::to_string(n.getTag());
    out += ",\"z\":" + std::to_string(n.getLocalZOrder());
    out += std::string(",\"visible\":") + (n.isVisible() ? "true" : "false");
    out += ",\"actions\":" + std::to_string(n.getNumberOfRunningActions());
    out += ",\"children\":[";
    const auto& children = n.getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        out += '\n';
        dump(*children[i], depth + 1, out);
        // Commas go between siblings only, since JSON allows none after the last element.
        if (i + 1 < children.size()) out += ',';
    }
    out += "]}";
}

}  // namespace

std::string dumpNodeTree(const Node& node, int depth) {
    std::string out;
    dump(node, depth, out);
    return out;
}

std::string dumpRunningScene() {
    Scene* scene = SceneManager::instance().getRunningScene();
    return scene ? dumpNodeTree(*scene) : "null";
}

bool writeNodeDump(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::string text = dumpRunningScene();
    text += '\n';
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands left of && so that it runs even after a short write. Its result counts too,
    // because buffered data may fail to reach the disk only at this point.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace eng
