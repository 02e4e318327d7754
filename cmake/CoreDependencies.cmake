# System libraries the core links against.
find_package(Threads REQUIRED)
target_link_libraries(vscope_core PUBLIC Threads::Threads)
