# Helpers shared by the subsystems' CMakeLists.

# A target of the program folder: its RUNPATH is $ORIGIN alone, in the build tree as when
# installed, so the folder runs wherever it is copied and the loader never searches the
# working directory (an empty RUNPATH entry means ".") nor the build tree.
# Installs it into the program folder under the install prefix.
function(vimbra_install_runtime target)
  set_target_properties(${target} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN")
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
