# The headers nearly every file pulls in, parsed once per target instead of once per file:
# the standard library's common parts, GLM and nlohmann-json (the heaviest by far); test
# programs add GoogleTest. TOVIRA_PCH=OFF builds without them, to check that every file still
# includes what it uses; the release preset does, as GCC 12's optimiser then reports false
# overflows in the standard strings' copies.
option(TOVIRA_PCH "Precompile the common heavy headers" ON)
set(TOVIRA_PCH_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <filesystem> <functional> <map>
  <memory> <mutex> <optional> <set> <string> <string_view> <unordered_map> <utility> <vector>
  <glm/vec2.hpp> <glm/vec3.hpp> <glm/vec4.hpp> <glm/geometric.hpp> <nlohmann/json.hpp>)
set(TOVIRA_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# With ccache as the compiler launcher, files built on a precompiled header are cached only
# when ccache is told to trust the header's defines and time macros.
foreach(lang C CXX)
  if(CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "ccache" AND NOT CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "SLOPPINESS")
    set(CMAKE_${lang}_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_${lang}_COMPILER_LAUNCHER})
  endif()
endforeach()

# tovira_precompile(target [TESTS]): the common headers for target's C++ files.
function(tovira_precompile target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(NOT TOVIRA_PCH)
    return()
  endif()
  set(headers ${TOVIRA_PCH_HEADERS})
  if(ARG_TESTS)
    list(APPEND headers ${TOVIRA_PCH_TEST_HEADERS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
  # Without it clang stamps the header's time into it and ccache will not reuse the files.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()
