# Helpers shared by the subsystems' CMakeLists.

# A target of the program folder: its RUNPATH is $ORIGIN alone, in the build tree as when
# installed, so the folder runs wherever it is copied and the loader never searches the
# working directory (an empty RUNPATH entry means ".") nor the build tree.
# Installs it into the program folder under the install prefix, lib/vimbra.
function(vimbra_install_runtime target)
  set_target_properties(${target} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target}
          RUNTIME DESTINATION ${VIMBRA_INSTALL_DIR}
          LIBRARY DESTINATION ${VIMBRA_INSTALL_DIR})
endfunction()

# A command-line tool: built into the program folder like the rest (RUNPATH $ORIGIN there),
# installed into the prefix's bin/ without a RUNPATH, as it needs nothing of the folder. The
# RUNPATH is removed after copying: a build RPATH that CMake rewrites when installing is
# padded with an empty entry, which would search the working directory in the build tree.
function(vimbra_install_tool target)
  set_target_properties(${target} PROPERTIES
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} RUNTIME DESTINATION bin)
  install(CODE "file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/$<TARGET_FILE_NAME:${target}>\")")
endfunction()

# Test executables are kept out of the program folder, so that a test that loads
# "Tarnwell.so" by plain name finds the scenario's fake and not the real plug-in.
set(VIMBRA_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/testbin)
function(vimbra_test_output target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${VIMBRA_TEST_BIN_DIR}
    BUILD_RPATH "${VIMBRA_BIN_DIR}")
endfunction()
