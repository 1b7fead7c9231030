# The Debian package quorvane6 (cpack -G DEB in a build folder; scripts/package
# makes a release build and runs it). It holds what `cmake --install` puts
# under /usr: the programs, the manuals and text files in share/quorvane6, the
# menu entry, the icons and the AppStream description. Its postinst makes the
# group quorvane, the shared program-data folder and the delivered database.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane6)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quorvane")
set(CPACK_PACKAGE_CONTACT "Quorvane Support <support@quorvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "oil dispensing control for vehicle workshops")
set(CPACK_PACKAGE_DESCRIPTION
  "Quorvane 6 is the desktop program of a workshop's oil dispensing system.
Office staff create orders; mechanics key them in at a metered dispensing
point; the program releases or refuses each request over a serial line to
the dispensing controllers and records every dispensing in a Firebird
database, opened through Firebird's embedded engine.

The package also holds quorvane-db (creates, backs up and restores the
database) and vrk-sim (a controller simulator). Its data lives in
/var/lib/Quorvane 6, shared by the members of the group quorvane.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.quorvane.example")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The libraries the programs link (Qt, libfbclient2, libcups2, ...) come
# from dpkg-shlibdeps. What it cannot see: the embedded engine, which
# libfbclient loads at run time (firebird3.0-server-core), adduser for the
# group, and the fonts: DejaVu for the window, Liberation for the reports'
# Arial. The xcb platform plugin is part of libqt6gui6.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, firebird3.0-server-core, fonts-dejavu-core, fonts-liberation")
# Web pages and folders open through xdg-open; qt6-wayland lets the window run
# on a Wayland desktop without XWayland. A local CUPS takes the printouts
# unless the machine prints through a CUPS server elsewhere.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  "${CMAKE_SOURCE_DIR}/packaging/postinst;${CMAKE_SOURCE_DIR}/packaging/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
