# The simulated driver's lower folders as static libraries, shared by the driver's build and the fuzz
# build (which sets VRD_SIM_DIR to sim/ before including this file):
#   sim_os      what differs between systems: files, thread priority, environment, process id
#   sim_config  the configuration file, its defaults and the EDIDs it makes (what zvsim uses)
#   sim_state   the persisted direct-mode setting
# Their headers are included as "sim/<folder>/<name>.h" through a folder of the build that holds only
# a link to sim/, so the folders beside sim/ (the tool's) cannot be included from it.
set(VRD_SIM_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include-roots/sim)
file(MAKE_DIRECTORY ${VRD_SIM_INCLUDE_ROOT})
file(CREATE_LINK ${VRD_SIM_DIR} ${VRD_SIM_INCLUDE_ROOT}/sim SYMBOLIC)

# The sources of one folder; a file named <name>-posix.cpp or <name>-win32.cpp only on that system.
function(vrd_sim_sources out folder)
  file(GLOB sources CONFIGURE_DEPENDS ${VRD_SIM_DIR}/${folder}/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "-posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "-win32\\.cpp$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# `headers`: the target that supplies the Windows headers (on Linux, the platform's, without its code).
function(vrd_sim_lower_libraries headers)
  vrd_sim_sources(os_sources os)
  add_library(sim_os STATIC ${os_sources})
  target_include_directories(sim_os PUBLIC ${VRD_SIM_INCLUDE_ROOT})
  target_link_libraries(sim_os PUBLIC ${headers})

  vrd_sim_sources(config_sources config)
  add_library(sim_config STATIC ${config_sources})
  target_include_directories(sim_config PUBLIC ${VRD_SIM_DIR}/../include)
  target_link_libraries(sim_config PUBLIC sim_os)
  # On Windows the headers' target brings the JSON library too.
  if(TARGET nlohmann_json::nlohmann_json)
    target_link_libraries(sim_config PUBLIC nlohmann_json::nlohmann_json)
  endif()

  vrd_sim_sources(state_sources state)
  add_library(sim_state STATIC ${state_sources})
  target_link_libraries(sim_state PUBLIC sim_config)
endfunction()
