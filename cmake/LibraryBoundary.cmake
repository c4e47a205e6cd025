# The library boundary. Components register through one explicit call per library instead of static
# initialisers kept alive by whole-archive linking. The call is generated from
# the ERRAND_REGISTER_COMPONENT(Class) lines of the target's sources, so a new
# component needs no edit anywhere else:
#   errand_component_registry(errand_game register_game_components)
# adds register_game_components() to errand_game; it registers each class once.
function(errand_component_registry target function_name)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${function_name}.sources)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${function_name}.cpp)
  file(WRITE ${list_file}.new "${sources}")
  file(COPY_FILE ${list_file}.new ${list_file} ONLY_IF_DIFFERENT)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DOUT=${out} -DFUNCTION=${function_name}
            -P ${PROJECT_SOURCE_DIR}/cmake/GenerateRegistry.cmake
    DEPENDS ${sources} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/GenerateRegistry.cmake
    COMMENT "Listing the components of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# Gives target an include root that holds only the current source folder,
# linked as NAME: "NAME/..." resolves and nothing beside it does, so a library
# cannot include the headers of the layers above it.
#   errand_include_root(errand_engine engine PUBLIC)
function(errand_include_root target name scope)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/include)
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
