# The help file and install rules, exercised end to end on a stand-in program in a project of
# its own: build, the help file beside the program, install to the default prefix, refusals.
add_test(NAME install_rules
         COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/install-check
                 -DGENERATOR=${CMAKE_GENERATOR} -DCXX=${CMAKE_CXX_COMPILER}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/install/RunInstallCheck.cmake)
set_tests_properties(install_rules PROPERTIES LABELS build TIMEOUT 300)
