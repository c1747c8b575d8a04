# The CLAP and VST3 editor: the framework's UI toolkit (a static library
# built once, as the framework's Makefiles build it) and our UI class on the
# editor core, drawn with the toolkit's cairo backend on Linux and with its
# NanoVG backend (OpenGL, the system's opengl32.dll) on Windows, where there
# is no cairo. gatecomp_plugin_editor(TARGET) adds it to one plugin binary
# built by gatecomp_plugin_target; plugin_info_common.h then announces the UI.
set(GATECOMP_PLUGIN_EDITOR OFF)
set(dgl ${GATECOMP_DPF_DIR}/dgl/src)
set(dgl_common
  ${dgl}/Application.cpp ${dgl}/ApplicationPrivateData.cpp ${dgl}/Color.cpp ${dgl}/EventHandlers.cpp
  ${dgl}/Geometry.cpp ${dgl}/ImageBase.cpp ${dgl}/ImageBaseWidgets.cpp ${dgl}/Resources.cpp
  ${dgl}/SubWidget.cpp ${dgl}/SubWidgetPrivateData.cpp ${dgl}/TopLevelWidget.cpp
  ${dgl}/TopLevelWidgetPrivateData.cpp ${dgl}/Widget.cpp ${dgl}/WidgetPrivateData.cpp ${dgl}/Window.cpp
  ${dgl}/WindowPrivateData.cpp ${dgl}/pugl.cpp)
if(WIN32)
  if(TARGET gatecomp_editor_core)
    set(GATECOMP_PLUGIN_EDITOR ON)
    set(GATECOMP_DGL gatecomp_dgl_opengl)
    add_library(gatecomp_dgl_opengl STATIC ${dgl_common} ${dgl}/OpenGL.cpp ${dgl}/NanoVG.cpp)
    target_compile_definitions(gatecomp_dgl_opengl PUBLIC DGL_OPENGL HAVE_OPENGL HAVE_DGL DGL_FILE_BROWSER_DISABLED
                                                   NOMINMAX PRIVATE NDEBUG)
    target_link_libraries(gatecomp_dgl_opengl PUBLIC opengl32 gdi32)
  endif()
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GATECOMP_DGL_DEPS IMPORTED_TARGET cairo x11)
  if(TARGET gatecomp_editor_core AND GATECOMP_DGL_DEPS_FOUND)
    set(GATECOMP_PLUGIN_EDITOR ON)
    set(GATECOMP_DGL gatecomp_dgl_cairo)
    add_library(gatecomp_dgl_cairo STATIC ${dgl_common} ${dgl}/Cairo.cpp)
    target_compile_definitions(gatecomp_dgl_cairo PUBLIC DGL_CAIRO HAVE_CAIRO HAVE_DGL HAVE_X11 DGL_FILE_BROWSER_DISABLED
                                                  PRIVATE NDEBUG)
    target_link_libraries(gatecomp_dgl_cairo PUBLIC PkgConfig::GATECOMP_DGL_DEPS)
  endif()
endif()
if(GATECOMP_PLUGIN_EDITOR)
  target_include_directories(${GATECOMP_DGL} SYSTEM PUBLIC ${GATECOMP_DPF_DIR}/dgl ${GATECOMP_DPF_DIR}/distrho
                                                          ${dgl}/pugl-upstream/include)
  target_compile_options(${GATECOMP_DGL} PRIVATE -O2 -fvisibility=hidden -fvisibility-inlines-hidden -w)
  set_target_properties(${GATECOMP_DGL} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()

function(gatecomp_plugin_editor name format)
  if(NOT GATECOMP_PLUGIN_EDITOR)
    return()
  endif()
  set(ours ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/dpf_editor_ui.cpp)
  if(WIN32)
    list(APPEND ours ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/nanovg_painter.cpp)
    target_compile_definitions(${name} PRIVATE GATECOMP_PLUGIN_EDITOR_NANOVG)
  endif()
  target_sources(${name} PRIVATE ${ours} ${GATECOMP_DPF_DIR}/distrho/DistrhoUIMain.cpp)
  set_source_files_properties(${ours} TARGET_DIRECTORY ${name} PROPERTIES COMPILE_OPTIONS -Werror)
  target_compile_definitions(${name} PRIVATE GATECOMP_PLUGIN_EDITOR)
  target_link_libraries(${name} PRIVATE gatecomp_editor_core ${GATECOMP_DGL})
endfunction()

# Our CLAP host opens, shows and closes the editor fifty times on a display
# server of the test's own, under the address and undefined-behaviour
# sanitizers (their runtime watches the plugin's allocations too).
if(GATECOMP_PLUGIN_EDITOR AND GATECOMP_BUILD_TESTS AND NOT WIN32)
  add_executable(gatecomp_clap_gui_host ${CMAKE_CURRENT_LIST_DIR}/tests/clap_gui_host.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/host_window_x11.cpp)
  target_include_directories(gatecomp_clap_gui_host SYSTEM PRIVATE ${GATECOMP_DPF_DIR}/distrho/src)
  target_link_libraries(gatecomp_clap_gui_host PRIVATE gatecomp_host_kit PkgConfig::GATECOMP_DGL_DEPS ${CMAKE_DL_LIBS} pthread)
  target_compile_options(gatecomp_clap_gui_host PRIVATE -Wall -Wextra -Werror -fsanitize=address,undefined
                                                        -fno-omit-frame-pointer)
  target_link_options(gatecomp_clap_gui_host PRIVATE -fsanitize=address,undefined)
  # The same host with the real-time call watch (which defines the allocator
  # itself, so it goes without the sanitizers): no call of process() may
  # allocate, wait or enter the kernel while the editor is open and used.
  # (Not in a sanitizer build, whose runtime defines the allocator too.)
  set(watched)
  if(NOT GATECOMP_SANITIZE)
  set(watch ${CMAKE_SOURCE_DIR}/realtime/watch)
  add_executable(gatecomp_clap_gui_watch ${CMAKE_CURRENT_LIST_DIR}/tests/clap_gui_host.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/host_window_x11.cpp
    ${watch}/call_watch.c ${watch}/call_watch_new.cpp ${watch}/watch_report.cpp)
  target_include_directories(gatecomp_clap_gui_watch PRIVATE ${watch})
  target_include_directories(gatecomp_clap_gui_watch SYSTEM PRIVATE ${GATECOMP_DPF_DIR}/distrho/src)
  target_compile_definitions(gatecomp_clap_gui_watch PRIVATE GATECOMP_CALL_WATCH)
  target_link_libraries(gatecomp_clap_gui_watch PRIVATE gatecomp_host_kit PkgConfig::GATECOMP_DGL_DEPS ${CMAKE_DL_LIBS} pthread)
  target_compile_options(gatecomp_clap_gui_watch PRIVATE -O2 -Wall -Wextra -Werror)
  set_target_properties(gatecomp_clap_gui_watch PROPERTIES ENABLE_EXPORTS ON)
  set(watched $<TARGET_FILE:gatecomp_clap_gui_watch>)
  endif()
  find_program(GATECOMP_EDITOR_TEST_XVFB Xvfb)
  find_program(GATECOMP_EDITOR_TEST_IMPORT import)
  if(GATECOMP_EDITOR_TEST_XVFB AND GATECOMP_EDITOR_TEST_IMPORT)
    add_test(NAME plugins.clap_editor
      COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/clap_editor.sh $<TARGET_FILE:gatecomp_clap_gui_host>
              ${CMAKE_CURRENT_BINARY_DIR}/bundles/clap/gatecomp $<TARGET_FILE:gatecomp_editor_probe>
              ${CMAKE_CURRENT_BINARY_DIR}/clap_editor ${watched})
    set_tests_properties(plugins.clap_editor PROPERTIES TIMEOUT 300)
  endif()
endif()
