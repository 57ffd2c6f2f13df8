# The tool's folders as an include folder of their own: a folder of the build holding a link to each of
# app/, display/, present/, render/ and shaders/, so "render/X.h" resolves while the repository root
# (tests/, bench/, scripts/ ...) stays out of every include path. Sets VRD_TOOL_INCLUDE_ROOT.
get_filename_component(vrd_repository ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(VRD_TOOL_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include-roots/tool)
file(MAKE_DIRECTORY ${VRD_TOOL_INCLUDE_ROOT})
foreach(folder app display present render shaders)
  file(CREATE_LINK ${vrd_repository}/${folder} ${VRD_TOOL_INCLUDE_ROOT}/${folder} SYMBOLIC)
endforeach()
