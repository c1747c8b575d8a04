# What VST3 hosts send (gatecomp_fuzz_vst3), for x86_64-linux: the
# framework's VST3 glue and the plugin class compiled as the plugins are
# (plugins/plugin_targets.cmake), with the x86_64 host kit, all with coverage
# and the sanitizers, into the bundles vst3/gatecomp-mono.vst3 and
# gatecomp-stereo.vst3, laid out as shipped, each with
# Contents/Resources/deliverables a link to the CLAP fuzzer's instrumented
# copies (clap_fuzzer.cmake, included first). The fuzzer loads the two
# modules as a host loads a .vst3.
if(NOT TARGET gatecomp_fuzz_clap)
  return()
endif()
set(vst3_dir ${CMAKE_BINARY_DIR}/vst3)
set(vst3_modules "")
foreach(variant mono stereo)
  set(name fuzz_vst3_${variant})
  set(contents ${vst3_dir}/gatecomp-${variant}.vst3/Contents)
  file(MAKE_DIRECTORY ${contents}/Resources)
  file(CREATE_LINK ${clap_dir}/deliverables ${contents}/Resources/deliverables SYMBOLIC)
  gatecomp_fuzz_plugin_module(${name} ${variant} VST3)
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME gatecomp-${variant}
    LIBRARY_OUTPUT_DIRECTORY ${contents}/x86_64-linux)
  list(APPEND vst3_modules ${name})
endforeach()

add_executable(gatecomp_fuzz_vst3 ${fuzz}/fuzz_vst3.cpp ${fuzz}/vst3_session.cpp ${fuzz}/clap_actions.cpp
  ${fuzz}/host_actions.cpp ${fuzz}/host_block.cpp ${fuzz}/host_checks.cpp ${fuzz}/alloc_watch.cpp)
target_include_directories(gatecomp_fuzz_vst3 PRIVATE ${root}/include ${fuzz})
target_include_directories(gatecomp_fuzz_vst3 SYSTEM PRIVATE ${GATECOMP_DPF_PLUGIN_DIR}/src)
target_compile_definitions(gatecomp_fuzz_vst3 PRIVATE GCFUZZ_VST3_DIR="${vst3_dir}")
target_compile_options(gatecomp_fuzz_vst3 PRIVATE ${fuzzer_flags})
target_link_options(gatecomp_fuzz_vst3 PRIVATE -fsanitize=fuzzer ${sanitizers})
target_link_libraries(gatecomp_fuzz_vst3 PRIVATE gatecomp_host_kit)
add_dependencies(gatecomp_fuzz_vst3 ${vst3_modules} ${clap_copies})
