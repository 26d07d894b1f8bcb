# The JNI host bridge test: a small Java host class compiled by the build and an embedded JVM run
# with -Xcheck:jni. Only when JNI and javac are found.
if(TARGET engine_jni AND TARGET game)
  find_package(Java COMPONENTS Development QUIET)
  if(Java_JAVAC_EXECUTABLE)
    set(pp_java_dir ${CMAKE_CURRENT_BINARY_DIR}/java-classes)
    file(GLOB_RECURSE pp_java_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/game/java/*.java)
    add_custom_command(OUTPUT ${pp_java_dir}/classes.stamp
                       COMMAND ${Java_JAVAC_EXECUTABLE} -d ${pp_java_dir} ${pp_java_sources}
                       COMMAND ${CMAKE_COMMAND} -E touch ${pp_java_dir}/classes.stamp
                       DEPENDS ${pp_java_sources} COMMENT "Compiling the Java host classes of the JNI tests")
    add_custom_target(jni_test_classes DEPENDS ${pp_java_dir}/classes.stamp)
    add_executable(jni_tests ${CMAKE_CURRENT_SOURCE_DIR}/game/java/JniHostTests.cpp
                   ${CMAKE_CURRENT_SOURCE_DIR}/support/misuse_check.cpp)
    target_link_libraries(jni_tests PRIVATE engine_jni game engine_testing GTest::gtest GTest::gtest_main)
    target_compile_definitions(jni_tests PRIVATE PP_JAVA_CLASSES="${pp_java_dir}")
    add_dependencies(jni_tests jni_test_classes)
    # The JVM uses SIGSEGV on purpose; the sanitizer must leave that signal alone.
    set(pp_jni_env "SDL_AUDIODRIVER=dummy")
    if(PP_SANITIZE)
      set(pp_jni_env "ASAN_OPTIONS=handle_segv=0:detect_leaks=0:allow_user_segv_handler=1")
    endif()
    gtest_discover_tests(jni_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "${pp_jni_env}")
    # A call from a worker thread, then DestroyJavaVM: a hang is a failure at the time limit.
    add_executable(jni_shutdown ${CMAKE_CURRENT_SOURCE_DIR}/game/java/JniShutdown.cpp)
    target_link_libraries(jni_shutdown PRIVATE engine_jni game)
    target_compile_definitions(jni_shutdown PRIVATE PP_JAVA_CLASSES="${pp_java_dir}")
    add_dependencies(jni_shutdown jni_test_classes)
    add_test(NAME jni_worker_thread_then_destroy_vm COMMAND jni_shutdown)
    set_tests_properties(jni_worker_thread_then_destroy_vm PROPERTIES TIMEOUT 60 ENVIRONMENT "${pp_jni_env}")
  endif()
endif()
