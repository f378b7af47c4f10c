# The installed layout beyond the program folder's own targets (VimbraHelpers.cmake):
#   bin/vimbra                 a link to ../lib/vimbra/vimbra; the program finds its folder
#                              through /proc/self/exe, so started through the link it still
#                              takes its libraries and data files from lib/vimbra
#   bin/zlk, bin/vimbra-samples  the tools (vimbra_install_tool)

# Made in the build tree as a relative link (dangling there) and installed as the link itself.
set(_vimbra_launcher ${CMAKE_BINARY_DIR}/launcher/vimbra)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
file(CREATE_LINK ../${VIMBRA_INSTALL_DIR}/vimbra ${_vimbra_launcher} SYMBOLIC)
install(FILES ${_vimbra_launcher} DESTINATION bin)

