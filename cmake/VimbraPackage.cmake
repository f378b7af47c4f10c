# The Debian package: `cpack -G DEB` in the build folder makes vimbra_<version>_<arch>.deb of
# everything `cmake --install` lays out, under /usr. Its run-time dependencies are read from
# the binaries by dpkg-shlibdeps; what they load at run time by name is added by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vimbra)
# All four parts of the program's version (the version resource's), not only three.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vimbra developers")
set(CPACK_PACKAGE_CONTACT "Vimbra developers <vimbra@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Player for the recordings of CCTV video recorders")
# The lines of the long description stay under 80 columns (Debian's policy).
set(CPACK_PACKAGE_DESCRIPTION
    "Vimbra opens a recording made by a digital video recorder, plays it, steps
through it frame by frame, seeks exactly, and saves or prints the frame that
matters. It plays MPEG program streams (.mpg) and zlk recordings (.zlk). Its
user interface is in Russian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The binaries without their debugging sections: a fraction of the size.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the layer maps the dialogs' face names to (docs/platform.md, "Fonts"): without one
# of them the labels' texts do not fit their rectangles.
# libssl3 (libcrypto, the layer's hashing) is named too, though the binaries' own dependencies
# bring it: the hashes of exports and the information dialog rest on it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-paratype | fonts-dejavu-extra, libssl3")
# Qt's platform plug-in for Wayland sessions (X11's comes with Qt's GUI library), and Qt's
# Russian texts for its own dialogs (without them they are English).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")

include(CPack)
