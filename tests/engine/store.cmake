# The store's kill test runs a helper program that flushes the store until it is killed.
add_executable(store_flusher ${CMAKE_CURRENT_LIST_DIR}/programs/store_flusher.cpp)
target_link_libraries(store_flusher PRIVATE engine)
if(TARGET engine_tests)
  add_dependencies(engine_tests store_flusher)
  target_compile_definitions(engine_tests PRIVATE PP_STORE_FLUSHER="$<TARGET_FILE:store_flusher>")
endif()
# The kill test's long run: 1,000 runs killed beside a second copy and an outside lock holder.
if(TARGET engine_tests)
  add_test(NAME store_kill_crowd_long
           COMMAND engine_tests --gtest_also_run_disabled_tests
                   --gtest_filter=StoreKill.DISABLED_ThousandRunsKilledBesideACopyAndALockHolderLoseNothing)
  set_tests_properties(store_kill_crowd_long PROPERTIES LABELS "long" TIMEOUT 1800)
endif()
