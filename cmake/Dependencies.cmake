# Every third-party library the engine stands on, found once here.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Boost 1.81 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
find_package(SDL2 REQUIRED)
find_package(CLI11 CONFIG QUIET)
find_package(CURL REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
# The light baker's ray tracer.
find_package(embree 3 REQUIRED)

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
add_library(errand_recast INTERFACE)
target_include_directories(errand_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(errand_recast INTERFACE ${DETOUR_CROWD_LIB} ${RECAST_LIB} ${DETOUR_LIB})

find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
# Debian ships the implementations compiled, so no source file defines them.
find_library(STB_LIB stb REQUIRED)
add_library(errand_stb INTERFACE)
target_include_directories(errand_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(errand_stb INTERFACE ${STB_LIB})

# glTF models: a header-only parser, compiled in one engine source. Its own
# picture decoding is switched off there (the engine decodes), but its header
# still names <stb_image.h>, so it stands on the stb target above.
find_path(TINYGLTF_INCLUDE_DIR tiny_gltf.h REQUIRED)
add_library(errand_tinygltf INTERFACE)
target_include_directories(errand_tinygltf SYSTEM INTERFACE ${TINYGLTF_INCLUDE_DIR})
target_link_libraries(errand_tinygltf INTERFACE errand_stb)

if(NOT TARGET CLI11::CLI11)
  find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 INTERFACE ${CLI11_INCLUDE_DIR})
endif()
