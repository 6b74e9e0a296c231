# What `cmake --install` puts where, and the Debian package that CPack makes of the same files.
#
#   cmake --install build/release                  # into /usr/local (DESTDIR is honoured)
#   cmake --preset package && cmake --build --preset package && cpack --preset package
#
# The program looks for nothing where it is installed: BASE.DAT is read from the work folder as
# before. The installed examples, the desktop entry and the manual page only tell where things are.
include(GNUInstallDirs)

option(DSA98_INSTALL_UDEV_RULE "Install the udev rule that gives /dev/parport* to the group lp" OFF)
set(DSA98_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING
    "Folder of the udev rule, under the prefix unless absolute (udev reads /lib and /usr/local/lib)")

set(DSA98_PACKAGING_DIR "${PROJECT_SOURCE_DIR}/packaging")
set(DSA98_DATA_DIR "${CMAKE_INSTALL_DATADIR}/dsa98")
set(DSA98_HELPER_DIR "${CMAKE_INSTALL_LIBEXECDIR}/dsa98")
# Modules that the program loads at run time (the window, for instance) go here, one line each:
#   dsa98_install_module(TARGET)
set(DSA98_MODULE_DIR "${CMAKE_INSTALL_LIBDIR}/dsa98")
set(DSA98_UDEV_RULE "60-dsa98-parport.rules")

function(dsa98_install_module target)
  install(TARGETS ${target} LIBRARY DESTINATION "${DSA98_MODULE_DIR}")
endfunction()

# Full paths as the installed system sees them (no DESTDIR), for the texts that name them.
function(dsa98_full_path variable relative)
  if(IS_ABSOLUTE "${relative}")
    set(${variable} "${relative}" PARENT_SCOPE)
  else()
    set(${variable} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
  endif()
endfunction()
dsa98_full_path(DSA98_FULL_DATA_DIR "${DSA98_DATA_DIR}")
dsa98_full_path(DSA98_FULL_HELPER_DIR "${DSA98_HELPER_DIR}")
dsa98_full_path(DSA98_FULL_UDEV_RULES_DIR "${DSA98_UDEV_RULES_DIR}")
set(DSA98_FULL_EXAMPLES_DIR "${DSA98_FULL_DATA_DIR}/examples")
set(DSA98_FULL_DOC_DIR "${CMAKE_INSTALL_FULL_DOCDIR}")
# The udev rule goes where udev reads it only when asked; otherwise a copy lies with the data,
# for the administrator to put into /etc/udev/rules.d.
if(DSA98_INSTALL_UDEV_RULE)
  set(DSA98_UDEV_RULE_DESTINATION "${DSA98_UDEV_RULES_DIR}")
  set(DSA98_FULL_UDEV_RULE "${DSA98_FULL_UDEV_RULES_DIR}/${DSA98_UDEV_RULE}")
else()
  set(DSA98_UDEV_RULE_DESTINATION "${DSA98_DATA_DIR}")
  set(DSA98_FULL_UDEV_RULE "${DSA98_FULL_DATA_DIR}/${DSA98_UDEV_RULE}")
endif()

# The menu's starter finds the program and the examples relative to itself, so that an installed
# tree works wherever it is unpacked (a DESTDIR, a package's files unpacked for a look).
file(RELATIVE_PATH DSA98_HELPER_TO_BINARY "${DSA98_FULL_HELPER_DIR}" "${CMAKE_INSTALL_FULL_BINDIR}/dsa98")
file(RELATIVE_PATH DSA98_HELPER_TO_EXAMPLES "${DSA98_FULL_HELPER_DIR}" "${DSA98_FULL_EXAMPLES_DIR}")

set(DSA98_CONFIGURED_DIR "${CMAKE_BINARY_DIR}/packaging")
configure_file("${DSA98_PACKAGING_DIR}/dsa98.1.in" "${DSA98_CONFIGURED_DIR}/dsa98.1" @ONLY)
configure_file("${DSA98_PACKAGING_DIR}/dsa98.desktop.in" "${DSA98_CONFIGURED_DIR}/dsa98.desktop" @ONLY)
configure_file("${DSA98_PACKAGING_DIR}/changelog.in" "${DSA98_CONFIGURED_DIR}/changelog" @ONLY)
configure_file("${DSA98_PACKAGING_DIR}/menu-start.in" "${DSA98_CONFIGURED_DIR}/menu-start" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)

install(TARGETS dsa98 RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(PROGRAMS "${DSA98_CONFIGURED_DIR}/menu-start" DESTINATION "${DSA98_HELPER_DIR}")
install(FILES "${DSA98_CONFIGURED_DIR}/dsa98.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${DSA98_CONFIGURED_DIR}/dsa98.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
foreach(size 16 32 48 64 128 256)
  install(FILES "${DSA98_PACKAGING_DIR}/icons/${size}x${size}/dsa98.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()
install(FILES "${DSA98_PACKAGING_DIR}/dsa98.bash-completion" RENAME dsa98
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
install(FILES "${DSA98_PACKAGING_DIR}/${DSA98_UDEV_RULE}" DESTINATION "${DSA98_UDEV_RULE_DESTINATION}")

# The project's documents as they are; it states no licence, so `copyright` says just that.
install(FILES README.md "${DSA98_PACKAGING_DIR}/copyright" "${DSA98_CONFIGURED_DIR}/changelog"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(DIRECTORY docs/ DESTINATION "${CMAKE_INSTALL_DOCDIR}/docs")
install(DIRECTORY examples/ DESTINATION "${DSA98_DATA_DIR}/examples")

# The Debian package: `dsa98_<version>_<arch>.deb`, its dependencies from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dsa98)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "dsa98 maintainers <maintainers@users.noreply.c-seed-31efec77.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "spectrum analyzer terminal for an RF unit on the parallel port")
set(CPACK_PACKAGE_DESCRIPTION
    "dsa98 is the terminal program of a swept-frequency spectrum analyzer whose\n"
    "RF unit is wired to a PC parallel port, ported from the NEC PC-9800 to Linux\n"
    "with its texts, screen, arithmetic, keys, files and port line sequences kept.\n"
    ".\n"
    "It shows its screen in a window, in a terminal or nowhere (playing a key\n"
    "script), drives a real RF unit through ppdev or a simulated one, and keeps\n"
    "markers, hold and average traces and a CSV of every sweep beside the\n"
    "original screen.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian's shape of the installed files, which `cmake --install` leaves as they are.
set(CPACK_PRE_BUILD_SCRIPTS "${DSA98_PACKAGING_DIR}/debian-tree.cmake")
include(CPack)
