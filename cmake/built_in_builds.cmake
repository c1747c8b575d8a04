# The builds compiled into a program where no deliverable can be loaded
# (64-bit Windows, ARM Linux): GENERIC_MULTI_CORE and PENTIUM4 of release
# line 3, each under names of its own (gatecomp_builtin_<TARGET>_mono and
# _stereo) and without exports, compiled from the deliverables' sources with
# their rows' flags from the build matrix, and host/kit/built_in_builds.cpp,
# which hands them to the kit's users.
#
#   gatecomp_add_built_in_builds(NAME PLATFORM ROOT)   a static library NAME
#
# Needs cmake/deliverables.cmake and the platform's host kit.
function(gatecomp_add_built_in_builds name platform root)
  set(objects)
  foreach(build IN LISTS GATECOMP_BUILDS)
    gatecomp_build_fields(${build} line target isa fp_mode tune)
    if(NOT line EQUAL 3 OR NOT target MATCHES "^(GENERIC_MULTI_CORE|PENTIUM4)$")
      continue()
    endif()
    set(unit gatecomp_builtin_${target})
    add_library(${unit} OBJECT ${root}/dsp/mono_entry.cpp ${root}/dsp/stereo_entry.cpp)
    gatecomp_isa_flags(isa_flags ${platform} ${isa} ${tune})
    target_include_directories(${unit} PRIVATE ${root} ${root}/include)
    target_compile_definitions(${unit} PRIVATE
      GATECOMP_RELEASE_LINE=${line}
      GATECOMP_TARGET=${target}
      GuitarGateCompMproc=${unit}_mono
      GuitarGateCompSproc=${unit}_stereo)
    target_compile_options(${unit} PRIVATE ${isa_flags} ${GATECOMP_COMMON_FLAGS})
    set_target_properties(${unit} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    list(APPEND objects $<TARGET_OBJECTS:${unit}>)
  endforeach()
  add_library(${name} STATIC ${root}/host/kit/built_in_builds.cpp ${objects})
  target_include_directories(${name} PRIVATE ${root})
  target_link_libraries(${name} PUBLIC gatecomp_host_kit)
  target_compile_options(${name} PRIVATE -O2 -Wall -Wextra -Werror)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
