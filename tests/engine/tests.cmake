include(${CMAKE_CURRENT_LIST_DIR}/store.cmake OPTIONAL)
