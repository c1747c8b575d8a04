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
    ${kit}/settings.cpp
    ${kit}/conversions.cpp
    ${kit}/params.cpp
    ${kit}/meters.cpp
    ${kit}/builds.cpp
    ${kit}/cpu_features.cpp
    ${kit}/deliverable.cpp
    ${kit}/presets.cpp
    ${kit}/gate_times.cpp
    ${kit}/rich_settings.cpp
    ${kit}/rich_processor.cpp
    ${kit}/rich_entries.cpp
    ${loader})
  # The richer chain runs a deliverable's arithmetic: compiled as the SSE2
  # deliverables are (cmake/deliverables.cmake), from the chain in dsp/.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(rich_isa -mfpmath=sse)
  else()
    set(rich_isa -msse2 -mfpmath=sse)
  endif()
  # No automatic vectorization: GCC 12's SLP vectorizer drops the rounding
  # to float of a 16-bit input sample when it packs two of them (a double
  # product rounded to float and widened back comes out unrounded), which
  # the reference corpus shows as envelopes one float step off. The packed
  # key filter of a pair is written out explicitly instead.
  set_source_files_properties(${kit}/rich_entries.cpp PROPERTIES
    COMPILE_OPTIONS "${rich_isa};-ffp-contract=off;-fno-fast-math;-fno-tree-vectorize")
  add_library(gatecomp::host_kit ALIAS gatecomp_host_kit)
  set_target_properties(gatecomp_host_kit PROPERTIES POSITION_INDEPENDENT_CODE ON EXPORT_NAME host_kit)
  target_include_directories(gatecomp_host_kit PUBLIC
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  # dsp/ and module/ for the richer chain.
  target_include_directories(gatecomp_host_kit PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_features(gatecomp_host_kit PUBLIC cxx_std_20)
  target_compile_options(gatecomp_host_kit PRIVATE ${GATECOMP_HOST_FLAGS})
  target_link_libraries(gatecomp_host_kit PUBLIC ${CMAKE_DL_LIBS})
endfunction()
