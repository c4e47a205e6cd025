# `cmake --install` and `make package` (CPack, a Debian package): the game laid
# out as a Linux game, with its desktop entry, icons, AppStream metadata, man
# page and copyright file. The files themselves live in packaging/.
option(ERRAND_PACKAGE "Build the man page and the changelog for an install or package (needs help2man)" OFF)
set(ERRAND_APP_ID "example.errand_game.Errand")
set(ERRAND_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/errand")
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS errand RUNTIME DESTINATION ${ERRAND_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${ERRAND_INSTALL_DATADIR})
install(FILES ${packaging}/${ERRAND_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${packaging}/${ERRAND_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${packaging}/icons/${ERRAND_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${packaging}/icons/${size}x${size}/${ERRAND_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${packaging}/copyright DESTINATION ${ERRAND_DOCDIR})

if(ERRAND_PACKAGE)
  # Software centres show the metadata's newest release: it must be this one.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/${ERRAND_APP_ID}.metainfo.xml)
  file(READ ${packaging}/${ERRAND_APP_ID}.metainfo.xml metainfo)
  string(REGEX MATCH "<release version=\"[^\"]*\"" newest "${metainfo}")
  if(NOT newest STREQUAL "<release version=\"${PROJECT_VERSION}\"")
    message(FATAL_ERROR "packaging/${ERRAND_APP_ID}.metainfo.xml: the first <release> must be version "
                        "${PROJECT_VERSION}, not ${newest}")
  endif()
  find_program(HELP2MAN help2man REQUIRED)
  find_program(GZIP gzip REQUIRED)
  set(man ${CMAKE_BINARY_DIR}/errand.6)
  # The man page is the executable's own --help, so it never falls behind it.
  add_custom_command(OUTPUT ${man}.gz
    COMMAND ${HELP2MAN} --section=6 --no-info --version-string=${PROJECT_VERSION}
            "--name=a short first-person horror and escape game" --output=${man} $<TARGET_FILE:errand>
    COMMAND ${GZIP} -9nf ${man}
    DEPENDS errand VERBATIM)
  set(changelog ${CMAKE_BINARY_DIR}/changelog)
  configure_file(${packaging}/changelog.in ${changelog} @ONLY)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${GZIP} -9nkf ${changelog}
    DEPENDS ${changelog} VERBATIM)
  add_custom_target(errand_package_docs ALL DEPENDS ${man}.gz ${changelog}.gz)
  install(FILES ${man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${changelog}.gz DESTINATION ${ERRAND_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME errand)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Errand developers")
set(CPACK_PACKAGE_CONTACT "The Errand developers <dev@errand-game.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "short first-person horror and escape game")
# Debian's long description: lines of at most 80 columns, paragraphs apart.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "You run an errand in a small store at night. The power fails, and the way"
  "home leads through a basement where a creature patrols: find the key items,"
  "read the code that opens the vault, open the inner gates and climb out"
  "before it catches you."
  ""
  "The game plays with keyboard and mouse, a gamepad or a touch screen. Its"
  "settings hold captions for its sounds and a safe mode in which the creature"
  "never catches you.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories and control files as Debian expects them, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://errand-game.example/")
# The libraries come from what the executable links (dpkg-shlibdeps). The font
# is read from its Debian path at run time, and a window needs an OpenGL
# driver, which the libraries only load when they open one.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libegl1")
include(CPack)
