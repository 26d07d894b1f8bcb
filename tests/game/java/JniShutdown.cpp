// A host call from a worker thread, then the JVM shut down: DestroyJavaVM must return. A thread the
// bridge attached and never detached keeps it waiting for ever; the test's time limit catches that.
// Exit status 0 when the call reached Java and the JVM ended.
#include <jni.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/hostmethods/HostMethods.h"
#include "engine/hostmethods/jni/JniHostRegistry.h"
#include "game/shell/BridgeClass.h"
#include "game/shell/GameState.h"

int main() {
    const char* host = "com/panandplate/game/AppActivity";
    std::string classPath = std::string("-Djava.class.path=") + PP_JAVA_CLASSES;
    JavaVMOption options[2];
    options[0].optionString = classPath.data();
    options[1].optionString = const_cast<char*>("-Xcheck:jni");
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_6;
    args.nOptions = 2;
    args.options = options;
    JavaVM* vm = nullptr;
    void* envp = nullptr;
    if (JNI_CreateJavaVM(&vm, &envp, &args) != JNI_OK) {
        std::fprintf(stderr, "no JVM\n");
        return 1;
    }
    auto* env = static_cast<JNIEnv*>(envp);
    game::AppActivityClassName = host;
    eng::setHostMethods(std::make_unique<eng::JniHostRegistry>(vm, std::vector<std::string>{host}));
    std::thread worker([] { game::BridgeClass::ShowFullScreenAd(); });
    worker.join();

    jclass cls = env->FindClass(host);
    jint calls = env->GetStaticIntField(cls, env->GetStaticFieldID(cls, "fullScreenAds", "I"));
    env->DeleteLocalRef(cls);
    eng::setHostMethods(nullptr);
    jint rc = vm->DestroyJavaVM();
    std::printf("calls from the worker: %d, DestroyJavaVM: %d\n", static_cast<int>(calls), static_cast<int>(rc));
    return calls == 1 && rc == JNI_OK ? 0 : 1;
}
