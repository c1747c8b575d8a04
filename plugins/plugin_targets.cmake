# One plugin binary of the framework: VARIANT (mono, stereo: the folder of
# its DistrhoPluginInfo.h) in FORMAT (CLAP, VST3), linked with the
# processing glue LIBS. The framework's sources are compiled as its
# Makefiles compile them; our own source with -Werror.
function(gatecomp_plugin_target name variant format)
  string(TOLOWER ${format} lower)
  add_library(${name} MODULE
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/dpf/gatecomp_plugin.cpp
    ${GATECOMP_DPF_DIR}/distrho/DistrhoPluginMain.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/dpf/${variant})
  target_include_directories(${name} SYSTEM PRIVATE ${GATECOMP_DPF_DIR}/distrho)
  # The plugin's version is the project's (GATECOMP_PLUGIN_VERSION, "1.1.0").
  string(REPLACE "." ";" version_parts ${GATECOMP_PLUGIN_VERSION})
  list(GET version_parts 0 major)
  list(GET version_parts 1 minor)
  list(GET version_parts 2 patch)
  target_compile_definitions(${name} PRIVATE DISTRHO_PLUGIN_TARGET_${format} NDEBUG
    GATECOMP_VERSION_MAJOR=${major} GATECOMP_VERSION_MINOR=${minor} GATECOMP_VERSION_PATCH=${patch})
  target_compile_options(${name} PRIVATE -O2 -fvisibility=hidden -fvisibility-inlines-hidden -Wall -Wextra)
  set_source_files_properties(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/dpf/gatecomp_plugin.cpp
    TARGET_DIRECTORY ${name} PROPERTIES COMPILE_OPTIONS -Werror)
  target_link_libraries(${name} PRIVATE ${ARGN})
  if(WIN32)
    target_sources(${name} PRIVATE ${GATECOMP_DPF_DIR}/utils/symbols/${lower}.def)
    target_compile_definitions(${name} PRIVATE NOMINMAX)
    target_compile_options(${name} PRIVATE -mstackrealign)
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
  else()
    target_link_options(${name} PRIVATE -Wl,--version-script=${GATECOMP_DPF_DIR}/utils/symbols/${lower}.version
                                        -Wl,--no-undefined -lpthread)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" POSITION_INDEPENDENT_CODE ON)
endfunction()
