# Install rules and the Debian package of mousecfg. Included from src/app,
# after every target exists.
include(GNUInstallDirs)

set(MOUSECFG_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
# Folders made by an install or in the package are 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(MOUSECFG_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/mousecfg)

# The udev rule matches the vendor and product ids that config.xml names.
file(READ ${MOUSECFG_PACKAGING_DIR}/config.xml MOUSECFG_CONFIG_TEXT)
string(REGEX MATCH "<usb[^>]*vid=\"(0[xX])?([0-9A-Fa-f]+)\"" _vid_match "${MOUSECFG_CONFIG_TEXT}")
set(MOUSECFG_VID ${CMAKE_MATCH_2})
string(REGEX MATCH "<usb[^>]*pid=\"(0[xX])?([0-9A-Fa-f]+)\"" _pid_match "${MOUSECFG_CONFIG_TEXT}")
set(MOUSECFG_PID ${CMAKE_MATCH_2})
if(NOT MOUSECFG_VID OR NOT MOUSECFG_PID)
  message(FATAL_ERROR "packaging/config.xml names no vendor and product id")
endif()
string(TOLOWER "${MOUSECFG_VID}" MOUSECFG_VID)
string(TOLOWER "${MOUSECFG_PID}" MOUSECFG_PID)
configure_file(${MOUSECFG_PACKAGING_DIR}/70-mousecfg.rules.in ${CMAKE_CURRENT_BINARY_DIR}/70-mousecfg.rules @ONLY)

install(TARGETS mousecfg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET mousectl)
  install(TARGETS mousectl RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/uires DESTINATION ${MOUSECFG_DATA_DESTINATION})
install(FILES ${MOUSECFG_PACKAGING_DIR}/config.xml DESTINATION ${MOUSECFG_DATA_DESTINATION})
# udev reads rules from lib/udev/rules.d under the prefix (/usr/lib/udev/rules.d for packages).
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/70-mousecfg.rules DESTINATION lib/udev/rules.d)
install(FILES ${MOUSECFG_PACKAGING_DIR}/org.mousecfg.mousecfg.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MOUSECFG_PACKAGING_DIR}/org.mousecfg.mousecfg.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The session interface of a running mousecfg, where D-Bus tools look for interfaces.
install(FILES ${PROJECT_SOURCE_DIR}/docs/dbus/org.mousecfg.Mouse1.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/interfaces)
install(FILES ${PROJECT_SOURCE_DIR}/uires/icon/logo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME mousecfg.svg)

# bash completion for mousectl, where bash-completion loads it on demand (its
# pkg-config file names the folder; the Debian folder when it is missing).
set(MOUSECFG_BASH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
pkg_get_variable(_completions_dir bash-completion completionsdir)
if(_completions_dir)
  # Relative to the prefix, so that a package or a staged install holds it.
  string(REGEX REPLACE "^/usr/" "" _completions_dir "${_completions_dir}")
  if(NOT IS_ABSOLUTE "${_completions_dir}")
    set(MOUSECFG_BASH_COMPLETION_DIR ${_completions_dir})
  endif()
endif()
if(TARGET mousectl)
  install(FILES ${MOUSECFG_PACKAGING_DIR}/completion/mousectl.bash
          DESTINATION ${MOUSECFG_BASH_COMPLETION_DIR} RENAME mousectl)
endif()

# The package's documents: the licence in Debian's form and the changelog,
# gzipped as Debian wants it (gzip -9n: no name or time stamp inside).
set(MOUSECFG_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${MOUSECFG_CHANGELOG_GZ}
  COMMAND gzip -9n -c ${MOUSECFG_PACKAGING_DIR}/debian/changelog > ${MOUSECFG_CHANGELOG_GZ}
  DEPENDS ${MOUSECFG_PACKAGING_DIR}/debian/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${MOUSECFG_CHANGELOG_GZ})
install(FILES ${MOUSECFG_PACKAGING_DIR}/debian/copyright ${MOUSECFG_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mousecfg)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration tool for a USB gaming mouse")
# The long description; the summary above is the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "mousecfg configures one USB gaming mouse from the desktop. It connects
when the mouse is plugged in and reads its three modes, eight DPI stages
(level and colour), ten light effects per mode and what each button does.
Buttons take keyboard macros (recorded from the keyboard, edited step by
step and kept in a named library), single keys, function keys or key
combinations. The tool lives in the system tray, follows the mouse being
plugged and unplugged, restores the factory settings on request and keeps
its settings in XML files.

mousectl does the same from a terminal, for scripts. A udev rule gives the
user at the seat access to this mouse alone, so neither program needs root.")
set(CPACK_PACKAGE_CONTACT "The mousecfg developers <developers@mousecfg.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-svg-plugins | libqt6svg6")
# The Chinese interface needs a CJK font, or its texts show as empty boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
# Qt's own translation puts what Qt draws itself (the file chooser) in Chinese too.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-translations-l10n")
# Binaries without their symbols; the maintainer scripts apply the udev rule.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${MOUSECFG_PACKAGING_DIR}/debian/postinst ${MOUSECFG_PACKAGING_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)