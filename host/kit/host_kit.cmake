# The host kit library, gatecomp_host_kit (alias gatecomp::host_kit), for the
# platform of the current toolchain: settings, parameters and curve, meters,
# builds, loading. Only the loader layer differs between the platforms.
include_guard(GLOBAL)
include(GNUInstallDirs)
if(NOT DEFINED GATECOMP_HOST_FLAGS)
  set(GATECOMP_HOST_FLAGS -O2 -Wall -Wextra -Werror)
endif()

function(gatecomp_add_host_kit)
  set(kit ${CMAKE_SOURCE_DIR}/host/kit)
  if(WIN32)
    set(loader ${kit}/shared_library_windows.cpp)
  else()
    set(loader ${kit}/shared_library_posix.cpp)
  endif()
  add_library(gatecomp_host_kit STATIC
    ${kit}/controls.cpp
    ${kit}/settings.cpp
    ${kit}/conversions.cpp
    ${kit}/params.cpp
    ${kit}/meters.cpp
    ${kit}/builds.cpp
    ${kit}/cpu_features.cpp
    ${kit}/deliverable.cpp
    ${kit}/presets.cpp
    ${kit}/plugin_processor.cpp
    ${loader})
  add_library(gatecomp::host_kit ALIAS gatecomp_host_kit)
  set_target_properties(gatecomp_host_kit PROPERTIES POSITION_INDEPENDENT_CODE ON EXPORT_NAME host_kit)
  target_include_directories(gatecomp_host_kit PUBLIC
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(gatecomp_host_kit PUBLIC cxx_std_20)
  target_compile_options(gatecomp_host_kit PRIVATE ${GATECOMP_HOST_FLAGS})
  target_link_libraries(gatecomp_host_kit PUBLIC ${CMAKE_DL_LIBS})
endfunction()
