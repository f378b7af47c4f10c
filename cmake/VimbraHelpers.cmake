# Helpers shared by the subsystems' CMakeLists.

# Installs a runtime target into the program folder under the install prefix.
function(vimbra_install_runtime target)
  install(TARGETS ${target}
          RUNTIME DESTINATION ${VIMBRA_INSTALL_DIR}
          LIBRARY DESTINATION ${VIMBRA_INSTALL_DIR})
endfunction()

# Test executables are kept out of the program folder, so that a test that loads
# "Tarnwell.so" by plain name finds the scenario's fake and not the real plug-in.
set(VIMBRA_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/testbin)
function(vimbra_test_output target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${VIMBRA_TEST_BIN_DIR}
    BUILD_RPATH "${VIMBRA_BIN_DIR}")
endfunction()
