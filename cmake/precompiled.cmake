# What the precompiled headers hold: library headers only. <utility> comes first: Boost 1.74's Asio
# uses std::exchange without including it, which fails under C++20 when Asio is the first include.
set(IDLEPARK_PCH_STD <utility> <algorithm> <array> <chrono> <cstddef> <cstdint> <deque> <filesystem>
    <fstream> <functional> <limits> <map> <memory> <optional> <set> <span> <sstream> <stdexcept>
    <string> <string_view> <type_traits> <unordered_map> <variant> <vector>)
set(IDLEPARK_PCH_JSON <nlohmann/json.hpp>)
set(IDLEPARK_PCH_GTEST <gtest/gtest.h>)
set(IDLEPARK_PCH_ASIO <boost/asio/io_context.hpp> <boost/asio/ip/tcp.hpp> <boost/asio/ssl.hpp>
    <boost/beast/core.hpp> <boost/beast/http.hpp> <boost/beast/ssl.hpp> <boost/beast/websocket.hpp>
    <boost/beast/websocket/ssl.hpp>)

# Gives a target a precompiled header of the given library headers (nothing when IDLEPARK_PCH is off).
function(idle_precompile target)
  if(IDLEPARK_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# Lets a target use another's precompiled header instead of building its own copy; the two must be
# compiled with the same options (GCC falls back to the plain headers, with a warning, if not).
function(idle_precompile_reuse target from)
  if(IDLEPARK_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
