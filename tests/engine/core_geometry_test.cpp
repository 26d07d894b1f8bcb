// Transforms, bounding boxes and point conversion through nested, scaled, rotated and anchored nodes;
// child order; layers; the design resolution.
#include "engine/scene/Layer.h"
#include "tests/engine/core_fixture.h"
#include "tests/support/misuse_check.h"

using namespace eng;
using core_test::CoreTest;

namespace {

void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.minX(), x, 1e-3f);
    EXPECT_NEAR(r.minY(), y, 1e-3f);
    EXPECT_NEAR(r.size.width, w, 1e-3f);
    EXPECT_NEAR(r.size.height, h, 1e-3f);
}

void expectPoint(Vec2 p, float x, float y) {
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
}

struct BoxCase {
    const char* name;
    Vec2 position, anchor;
    Size size;
    float scaleX, scaleY, rotationX, rotationY;
    Rect box;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

const BoxCase kBoxCases[] = {
    {"centred and scaled", {200, 100}, {0.5f, 0.5f}, {100, 50}, 2, 2, 0, 0, {100, 50, 200, 100}},
    {"corner anchored", {10, 20}, {0, 0}, {100, 50}, 1, 1, 0, 0, {10, 20, 100, 50}},
    {"turned a quarter clockwise", {0, 0}, {0, 0}, {100, 50}, 1, 1, 90, 90, {0, -100, 50, 100}},
    {"turned about its centre", {0, 0}, {0.5f, 0.5f}, {100, 50}, 1, 1, 90, 90, {-25, -50, 50, 100}},
    {"mirrored", {0, 0}, {0.5f, 0.5f}, {100, 50}, -1, 1, 0, 0, {-50, -25, 100, 50}},
    {"flipped upside down", {0, 0}, {0, 0}, {100, 50}, 1, -1, 0, 0, {0, -50, 100, 50}},
    // Skew: the y axis leans right by 45 degrees (x rotation), the x axis stays.
    {"skewed by the x rotation", {0, 0}, {0, 0}, {100, 50}, 1, 1, 45, 0, {0, 0, 135.3553f, 35.3553f}},
    // The x axis turns clockwise by 90 (points down), the y axis stays.
    {"skewed by the y rotation", {0, 0}, {0, 0}, {100, 50}, 1, 1, 0, 90, {0, -100, 0, 150}},
};

class Boxes : public CoreTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(Boxes, AreTheTransformedContentInParentCoordinates) {
    const BoxCase& c = GetParam();
    Node* n = addNode(c.position, c.size);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.scaleX, c.scaleY);
    n->setRotationX(c.rotationX);
    n->setRotationY(c.rotationY);
    expectRect(n->getBoundingBox(), c.box.minX(), c.box.minY(), c.box.size.width, c.box.size.height);
}

INSTANTIATE_TEST_SUITE_P(Core, Boxes, ::testing::ValuesIn(kBoxCases), core_test::CaseName());

TEST_F(CoreTest, RotationIsClockwise) {
    Node* n = addNode(Vec2(0, 0), Size(10, 10));
    n->setRotation(90);
    // The node's x axis now points down the screen.
    expectPoint(n->convertToWorldSpace(Vec2(10, 0)), 0, -10);
    n->setRotation(-90);
    expectPoint(n->convertToWorldSpace(Vec2(10, 0)), 0, 10);
}

TEST_F(CoreTest, ConversionsGoThroughTheWholeChain) {
    Node* parent = addNode(Vec2(100, 100), Size(10, 10));
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(4, 4));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(5, 5);
    child->setRotation(90);
    parent->addChild(child);
    Node* grandChild = Node::create();
    grandChild->setPosition(1, 0);
    grandChild->setScale(0.5f, 3);
    child->addChild(grandChild);

    // Child's (0, 0): 2 units left of and below its centre, turned clockwise: (3, 7) in the parent,
    // then (100, 100) + 2 * (3, 7).
    expectPoint(child->convertToWorldSpace(Vec2(0, 0)), 106, 114);
    expectPoint(child->convertToNodeSpace(Vec2(106, 114)), 0, 0);
    // Grandchild's (2, 1): (1 + 1, 3) in the child, (5 + 1, 5 - 0) in the parent, (112, 110) world.
    expectPoint(grandChild->convertToWorldSpace(Vec2(2, 1)), 112, 110);
    expectPoint(grandChild->convertToNodeSpace(Vec2(112, 110)), 2, 1);
    const AffineTransform round = grandChild->nodeToWorldTransform() * grandChild->worldToNodeTransform();
    expectPoint(round.apply(Vec2(37, -5)), 37, -5);
    // The box of the child in its parent: the 4 x 4 square about (5, 5).
    expectRect(child->getBoundingBox(), 3, 3, 4, 4);
}

TEST_F(CoreTest, ScaledToZeroConvertsWithoutDividingByZero) {
    Node* n = addNode(Vec2(50, 50), Size(10, 10));
    n->setScale(0);
    const Vec2 p = n->convertToNodeSpace(Vec2(60, 60));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(CoreTest, LayerIsPlacedByItsCornerAndScaledAboutItsCentre) {
    Layer* layer = Layer::create();
    scene_->addChild(layer);
    EXPECT_EQ(layer->getContentSize(), Size(768, 1024));
    EXPECT_EQ(layer->getPosition(), Vec2(0, 0));
    expectPoint(layer->convertToWorldSpace(Vec2(0, 0)), 0, 0);
    layer->setScaleY(0.8f);
    // The squeeze keeps the centre (384, 512) in place.
    expectPoint(layer->convertToWorldSpace(Vec2(384, 512)), 384, 512);
    expectPoint(layer->convertToWorldSpace(Vec2(384, 0)), 384, 102.4f);
    expectPoint(layer->convertToNodeSpace(Vec2(384, 102.4f)), 384, 0);
    expectRect(layer->getBoundingBox(), 0, 102.4f, 768, 819.2f);
    layer->setScale(1);
    layer->setPosition(10, 20);
    expectPoint(layer->convertToWorldSpace(Vec2(0, 0)), 10, 20);
}

class Recorder : public Node {
public:
    static Recorder* create(std::vector<std::string>* log, std::string name) {
        auto* r = new Recorder();
        r->log_ = log;
        r->setName(std::move(name));
        r->autorelease();
        return r;
    }
    void draw(Renderer&, const AffineTransform&) const override { log_->push_back(getName()); }

private:
    std::vector<std::string>* log_ = nullptr;
};

TEST_F(CoreTest, ChildrenDrawByZThenOrderOfAddition) {
    std::vector<std::string> drawn;
    Recorder* parent = Recorder::create(&drawn, "parent");
    scene_->addChild(parent);
    Recorder* a = Recorder::create(&drawn, "a");
    Recorder* b = Recorder::create(&drawn, "b");
    parent->addChild(a, 0);
    parent->addChild(b, 0);
    parent->addChild(Recorder::create(&drawn, "c"), -1);
    parent->addChild(Recorder::create(&drawn, "d"), 1);
    parent->addChild(Recorder::create(&drawn, "e"), 0);
    core_test::NoRenderer r;
    sm().draw(r);
    EXPECT_EQ(drawn, (std::vector<std::string>{"c", "parent", "a", "b", "e", "d"}));
    b->setLocalZOrder(-1);  // a node given a new z comes after the siblings already there: after c
    a->setVisible(false);
    drawn.clear();
    sm().draw(r);
    EXPECT_EQ(drawn, (std::vector<std::string>{"c", "b", "parent", "e", "d"}));
    a->setVisible(true);
    a->setLocalZOrder(1);  // now in front of d, which was added earlier at z 1
    a->setLocalZOrder(1);  // the same z again changes nothing
    drawn.clear();
    sm().draw(r);
    EXPECT_EQ(drawn, (std::vector<std::string>{"c", "b", "parent", "e", "d", "a"}));
}

TEST_F(CoreTest, TreeEdits) {
    Node* parent = addNode();
    Node* child = Node::create();
    parent->addChild(child, 3, 42);
    EXPECT_EQ(parent->getChildByTag(42), child);
    EXPECT_EQ(child->getLocalZOrder(), 3);
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(child->getScene(), scene_);
    // Refused: a second parent; a node put under itself or under its own child (a node without a
    // parent, or the check for a parent would refuse it first).
    {
        testsupport::ExpectMisuse secondParent("already has a parent; addChild ignored");
        testsupport::ExpectMisuse cycle("to itself or below itself ignored");
        addNode()->addChild(child);
        Node* loose = Node::create();
        Node* below = Node::create();
        loose->addChild(below);
        loose->addChild(loose);
        below->addChild(loose);
        EXPECT_EQ(secondParent.seen(), 1);
        EXPECT_EQ(cycle.seen(), 2);
        EXPECT_EQ(loose->getParent(), nullptr);
        EXPECT_EQ(below->getChildrenCount(), 0u);
    }
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(parent->getParent(), scene_);
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(std::string(Node::create()->describeClass()), "Node");
}

struct ViewCase {
    Size frame;
    Vec2 view, design;
};

TEST_F(CoreTest, ViewPointsMapToDesignPointsWithExactFit) {
    const ViewCase cases[] = {
        {{480, 800}, {240, 400}, {384, 512}},  {{480, 800}, {0, 0}, {0, 1024}},     {{480, 800}, {480, 800}, {768, 0}},
        {{600, 1000}, {150, 250}, {192, 768}}, {{768, 1024}, {10, 24}, {10, 1000}},
    };
    for (const auto& c : cases) {
        sm().setFrameSize(c.frame);
        expectPoint(sm().convertToGL(c.view), c.design.x, c.design.y);
        expectPoint(sm().convertToView(c.design), c.view.x, c.view.y);
    }
    EXPECT_EQ(sm().getWinSize(), Size(768, 1024));
}

}  // namespace

namespace {

// ShowAll with the game's squeezed design (768 x 1024 shown as 3:5): the picture as large as fits,
// centred; view points in the bands map outside the design and are not in it.
TEST_F(CoreTest, ViewPointsMapThroughTheShowAllFit) {
    sm().setDesignResolution(Size(768, 1024), FitPolicy::ShowAll, 1.25f);
    struct Case {
        Size frame;
        Rect visible;  // the whole frame in design units
        ViewCase point;
        bool inside;
    };
    const Case cases[] = {
        // The design's own shape: nothing left over, the exact fit's mapping.
        {{480, 800}, {0, 0, 768, 1024}, {{480, 800}, {240, 400}, {384, 512}}, true},
        // A tall phone: bands above and below (540 x 1170: the picture is 540 x 900).
        {{540, 1170}, {0, -153.6f, 768, 1331.2f}, {{540, 1170}, {270, 135}, {384, 1024}}, true},
        {{540, 1170}, {0, -153.6f, 768, 1331.2f}, {{540, 1170}, {270, 40}, {384, 1132.0889f}}, false},
        // A landscape window: bands at the sides (1280 x 800: the picture is 480 x 800).
        {{1280, 800}, {-640, 0, 2048, 1024}, {{1280, 800}, {400, 400}, {0, 512}}, true},
        {{1280, 800}, {-640, 0, 2048, 1024}, {{1280, 800}, {100, 400}, {-480, 512}}, false},
    };
    for (const Case& c : cases) {
        sm().setFrameSize(c.frame);
        expectRect(sm().visibleDesignRect(), c.visible.minX(), c.visible.minY(), c.visible.size.width,
                   c.visible.size.height);
        expectPoint(sm().convertToGL(c.point.view), c.point.design.x, c.point.design.y);
        expectPoint(sm().convertToView(c.point.design), c.point.view.x, c.point.view.y);
        EXPECT_EQ(sm().inDesign(c.point.design), c.inside) << c.point.design.x << "," << c.point.design.y;
        // One design unit is 1.25 times as tall as wide on screen: round stays round.
        const AffineTransform fit = sm().designToFrame();
        EXPECT_NEAR(fit.d / fit.a, 1.25f, 1e-5f);
    }
}

}  // namespace
