# Fails when a header that game code includes, directly or through other
# headers, brings in the full JSON library (<nlohmann/json.hpp>): that one
# include adds some 45k lines to every game file. JSON parsing belongs in .cpp
# files; headers that must name the types use <nlohmann/json_fwd.hpp>.
# Run with: cmake -DROOT=<tree holding engine/ and game/> -P CheckJsonHeaders.cmake
# A game .cpp may include the library itself. The message names each header
# found, with the chain of includes from a game file to it.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(include_regex "^[ \t]*#[ \t]*include[ \t]*[\"<]((engine|game)/[^\">]+|nlohmann/json\\.hpp)[\">]")

# Reads one file's project includes into includes_<file>, and marks it when it
# includes the JSON library.
function(read_includes file)
  set(found)
  set(json FALSE)
  if(EXISTS ${ROOT}/${file})
    file(STRINGS ${ROOT}/${file} lines REGEX "${include_regex}")
    foreach(line ${lines})
      string(REGEX MATCH "${include_regex}" _ "${line}")
      if(CMAKE_MATCH_1 STREQUAL "nlohmann/json.hpp")
        set(json TRUE)
      else()
        list(APPEND found ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endif()
  set(includes_${file} ${found} PARENT_SCOPE)
  set(json_${file} ${json} PARENT_SCOPE)
endfunction()

# Queues the headers `file` includes that the walk has not seen; from_<h> keeps
# the file that reached h first, for the message.
macro(reach file)
  foreach(h ${includes_${file}})
    if(NOT h IN_LIST seen)
      list(APPEND seen ${h})
      list(APPEND queue ${h})
      set(from_${h} ${file})
    endif()
  endforeach()
endmacro()

# A breadth-first walk over the headers the game files include.
file(GLOB_RECURSE game_files RELATIVE ${ROOT} ${ROOT}/game/*.h ${ROOT}/game/*.cpp)
set(queue)
set(seen)
foreach(file ${game_files})
  read_includes(${file})
  reach(${file})
endforeach()
set(faults 0)
while(queue)
  list(POP_FRONT queue header)
  read_includes(${header})
  if(json_${header})
    set(chain ${header})
    set(node ${header})
    while(DEFINED from_${node})
      set(node ${from_${node}})
      list(PREPEND chain ${node})
    endwhile()
    string(JOIN " -> " chain ${chain})
    message(SEND_ERROR "${header} includes <nlohmann/json.hpp> and game code includes it: ${chain}")
    math(EXPR faults "${faults} + 1")
  endif()
  reach(${header})
endwhile()

if(faults EQUAL 0)
  list(LENGTH seen count)
  message(STATUS "none of the ${count} headers game code includes brings in <nlohmann/json.hpp>")
endif()
