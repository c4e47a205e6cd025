# Where `cmake --install` and the Debian package put the game, as Debian lays
# out games: the executable in games/, its data in share/games/errand/. Both are
# relative to the install prefix, and the executable looks for its data by the
# path from its own folder, so an install to any prefix finds its content.
include(GNUInstallDirs)
set(ERRAND_INSTALL_BINDIR "games" CACHE STRING "Where the executable is installed, under the prefix")
set(ERRAND_INSTALL_DATADIR "${CMAKE_INSTALL_DATAROOTDIR}/games/errand" CACHE STRING
  "Where the content is installed, under the prefix")
foreach(dir ERRAND_INSTALL_BINDIR ERRAND_INSTALL_DATADIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the install prefix, not '${${dir}}'")
  endif()
endforeach()
file(RELATIVE_PATH ERRAND_DATA_FROM_BINARY "/prefix/${ERRAND_INSTALL_BINDIR}" "/prefix/${ERRAND_INSTALL_DATADIR}")
