// The bridge over a registry of plain functions: lookups by class, name and signature.
#include "shell_Support.h"

namespace {

// Runs the bridge calls against a registry of plain callables that each test fills in, so the test
// decides which class, name and signature can be found. SetUp moves the registry into the engine
// and keeps a raw pointer for adding entries. TearDown installs an empty one, so callbacks that
// capture a finished test's locals are not called later.
struct Registry : ::testing::Test {
    void SetUp() override {
        auto r = std::make_unique<eng::FunctionHostRegistry>();
        registry = r.get();
        eng::setHostMethods(std::move(r));
    }
    void TearDown() override { eng::setHostMethods(std::make_unique<eng::FunctionHostRegistry>()); }
    // Not owned: the unique_ptr went to the engine, so use this only while that registry is
    // installed.
    eng::FunctionHostRegistry* registry = nullptr;
};

TEST_F(Registry, LookupsGoByClassNameAndSignatureAndAreReleased) {
    int ads = 0, videos = 0;
    std::vector<std::string> urls;
    const std::string cls = game::AppActivityClassName;
    registry->addVoid(cls, "ShowFullScreenAd", "()V", [&](const std::string*) { ++ads; });
    registry->addVoid("com/other/Activity", "ShowRewardedVideo", "()V", [&](const std::string*) { ++videos; });
    registry->addVoid(cls, "openURL", "(Ljava/lang/String;)V",
                      [&](const std::string* a) { urls.push_back(a ? *a : "?"); });
    // Only the return type differs, D where the bridge asks for F, so checkVideoLoaded stays false
    // although 1.0 is above one half.
    registry->addFloat(cls, "getAdScaleRatio", "()D", [] { return 1.0f; });  // wrong signature

    game::BridgeClass::ShowFullScreenAd();
    game::BridgeClass::ShowRewardedVideo();  // only under another class
    game::BridgeClass::openURL("https://example.org");
    // Null arrives as an empty string; a null pointer would have been recorded as "?".
    game::BridgeClass::openURL(nullptr);
    EXPECT_FALSE(game::BridgeClass::checkVideoLoaded());
    EXPECT_EQ(ads, 1);
    EXPECT_EQ(videos, 0);
    EXPECT_EQ(urls, (std::vector<std::string>{"https://example.org", ""}));
    EXPECT_EQ(registry->outstandingRefs(), 0);
}

TEST_F(Registry, OnlyARatioAboveOneHalfIsAReward) {
    float ratio = 0;
    registry->addFloat(game::AppActivityClassName, "getAdScaleRatio", "()F", [&] { return ratio; });
    struct Case {
        float ratio;
        bool watched;
    };
    // The comparison is strict: 0.5 gives nothing, while 0.5000001f, still distinct from 0.5 as a
    // float, does.
    for (const Case c :
         {Case{0.0f, false}, Case{0.5f, false}, Case{0.5000001f, true}, Case{0.51f, true}, Case{2.0f, true}}) {
        ratio = c.ratio;
        EXPECT_EQ(game::BridgeClass::checkVideoLoaded(), c.watched) << c.ratio;
    }
    EXPECT_EQ(registry->outstandingRefs(), 0);
}

}  // namespace
