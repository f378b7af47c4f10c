# The installed layout beyond the program folder's own targets (VimbraHelpers.cmake):
#   bin/vimbra                 a link to ../lib/vimbra/vimbra; the program finds its folder
#                              through /proc/self/exe, so started through the link it still
#                              takes its libraries and data files from lib/vimbra
#   bin/zlk, bin/vimbra-samples  the tools (vimbra_install_tool)
#   lib/vimbra/install-folder  the folder the program was installed in, one line: an installed
#                              program keeps its data files per user (docs/platform.md)

# Made in the build tree as a relative link (dangling there) and installed as the link itself.
set(_vimbra_launcher ${CMAKE_BINARY_DIR}/launcher/vimbra)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
file(CREATE_LINK ../${VIMBRA_INSTALL_DIR}/vimbra ${_vimbra_launcher} SYMBOLIC)
install(FILES ${_vimbra_launcher} DESTINATION bin)

# Written when installing, as only then is the prefix known: `cmake --install --prefix` and
# the package's /usr both differ from the prefix the build was configured with. A staged
# install (DESTDIR, the package's) records the final folder, not the staging one.
install(CODE "
  get_filename_component(_folder \"\${CMAKE_INSTALL_PREFIX}/${VIMBRA_INSTALL_DIR}\" ABSOLUTE)
  set(_record \"\$ENV{DESTDIR}\${_folder}/install-folder\")
  message(STATUS \"Installing: \${_record}\")
  file(WRITE \"\${_record}\" \"\${_folder}\\n\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_record}\")
")
