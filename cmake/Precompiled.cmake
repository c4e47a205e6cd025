# Nearly every file includes the same standard, glm and Boost headers through
# the engine's core; compiling them once per target instead of once per file
# shortens a clean build. Only outside headers go in: a project header here
# would hide a missing include and rebuild everything when it changes.
# Off by default under a compiler launcher: ccache does not cache a file
# compiled with a precompiled header unless its sloppiness is loosened, and it
# already makes repeated builds fast.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(pch_default OFF)
else()
  set(pch_default ON)
endif()
option(ERRAND_PCH "Precompile the outside headers most files include" ${pch_default})
set(ERRAND_PCH_HEADERS
  <algorithm> <cmath> <functional> <map> <memory> <optional> <string> <string_view> <variant> <vector>
  <boost/describe.hpp> <boost/mp11.hpp> <glm/glm.hpp> <glm/gtc/quaternion.hpp>)

# errand_precompile(target [more headers...])
function(errand_precompile target)
  if(ERRAND_PCH)
    set(headers ${ERRAND_PCH_HEADERS} ${ARGN})
    # C++ files only: the engine compiles one C file.
    # (A header's closing > is written $<ANGLE-R> inside the expression.)
    list(TRANSFORM headers REPLACE "^<(.+)>$" "$<$<COMPILE_LANGUAGE:CXX>:<\\1$<ANGLE-R>>")
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()
