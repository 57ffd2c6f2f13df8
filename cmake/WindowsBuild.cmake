# The Windows build: the tool (app/, display/, present/, render/, shaders/), the simulated driver as
# zvapi64.dll and the render check's Windows side. The Linux stand-ins (platform/) and the other tests
# are never built here. Two hosts:
#   - Windows with MSVC and the Windows SDK; DirectX-Headers (d3dx12.h, dxguids) and nlohmann-json come
#     from a package manager's CMake packages (for example vcpkg's directx-headers and nlohmann-json).
#   - Linux with MinGW-w64 (cmake/mingw-w64-x86_64.cmake, preset "windows"); the same two come from
#     Debian's directx-headers-dev and nlohmann-json3-dev, and Wine runs the build's shader compiler.

# The executable in bin/. The simulated driver's DLL goes to a folder of its own (below): the tool
# loads zvapi64.dll from its own folder first, so bin/ copied to a headset machine runs the real driver.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

if(MSVC)
  add_compile_options(/W3 /EHsc /utf-8)
else()
  add_compile_options(-Wall -Wextra -Wno-unknown-pragmas)
  if(VRD_WARNINGS_AS_ERRORS)
    add_compile_options(-Werror)
  endif()
  # One file on a plain Windows machine: the C++, GCC and threads runtimes are linked in.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
# windows.h's min and max macros would hide std::min and std::max.
add_compile_definitions(NOMINMAX)

add_library(vrd_windows_headers INTERFACE)
if(MSVC)
  find_package(directx-headers CONFIG REQUIRED)
  find_package(nlohmann_json 3 CONFIG REQUIRED)
  target_link_libraries(vrd_windows_headers INTERFACE Microsoft::DirectX-Headers Microsoft::DirectX-Guids
    nlohmann_json::nlohmann_json)
else()
  # Debian installs these header-only packages into /usr/include, beside Linux's own headers, which a
  # Windows compiler must not see: only their own folders are made visible, through links in the build.
  find_path(VRD_DX_HEADERS_DIR d3dx12.h PATHS /usr/include/directx NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_path(VRD_DXGUIDS_DIR dxguids.h PATHS /usr/include/dxguids NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_path(VRD_NLOHMANN_DIR json.hpp PATHS /usr/include/nlohmann NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(staging ${CMAKE_BINARY_DIR}/header-links)
  file(MAKE_DIRECTORY ${staging})
  file(CREATE_LINK ${VRD_DXGUIDS_DIR} ${staging}/dxguids SYMBOLIC)
  file(CREATE_LINK ${VRD_NLOHMANN_DIR} ${staging}/nlohmann SYMBOLIC)
  # DirectX-Headers' folder comes first so its d3d12.h and dxgiformat.h are the ones used.
  target_include_directories(vrd_windows_headers SYSTEM BEFORE INTERFACE ${VRD_DX_HEADERS_DIR} ${staging})
  # MinGW's rpcndr.h is older than the version DirectX-Headers' generated headers ask for.
  target_compile_definitions(vrd_windows_headers INTERFACE __REQUIRED_RPCNDR_H_VERSION__=475)
endif()

# Wine, when cross-building, runs the build's own Windows programs in a prefix of this build folder;
# a run that has not ended after five minutes fails the build step rather than holding it up.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh --time-limit 300
    ${CMAKE_BINARY_DIR}/wineprefix)
endif()

add_subdirectory(shaders)

# The renderers, compiled once for the tool and the render check (an object library: linking it
# links its objects in).
file(GLOB VRD_RENDER_SOURCES CONFIGURE_DEPENDS render/*.cpp)
file(GLOB VRD_TOOL_SOURCES CONFIGURE_DEPENDS app/*.cpp display/*.cpp present/*.cpp)
if(MINGW)
  # What MinGW-w64's runtime and import libraries lack and the Windows SDK's have.
  list(APPEND VRD_RENDER_SOURCES ${CMAKE_SOURCE_DIR}/compat/mingw/DirectXGuids.cpp)
  list(APPEND VRD_TOOL_SOURCES ${CMAKE_SOURCE_DIR}/compat/mingw/GetsS.cpp)
endif()
add_library(vrd_renderers OBJECT ${VRD_RENDER_SOURCES})
target_include_directories(vrd_renderers PUBLIC ${VRD_TOOL_INCLUDE_ROOT} ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(vrd_renderers PUBLIC shaders vrd_windows_headers)
add_executable(vrdisptest ${VRD_TOOL_SOURCES})
target_include_directories(vrdisptest PRIVATE ${VRD_TOOL_INCLUDE_ROOT} ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(vrdisptest PRIVATE vrd_renderers shaders vrd_windows_headers
  d3d12 dxgi d3d11 windowscodecs ole32 shlwapi uuid dxguid)

add_subdirectory(sim)
# Only for testing: the Wine checks copy it next to a copy of the exe. Built whenever the tool is built.
set_target_properties(zvapi64 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/simulated-driver)
add_dependencies(vrdisptest zvapi64)

# The render check's Windows side (tests/render-check): the tool's renderers on the system's Direct3D 12.
add_subdirectory(tests/render-check)
