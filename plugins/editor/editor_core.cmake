# The sources of the editor's core (no format, no window system, no drawing
# library: it paints through painter.h), for every platform's build.
set(GATECOMP_EDITOR_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/control_format.cpp ${CMAKE_CURRENT_LIST_DIR}/editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_layout.cpp ${CMAKE_CURRENT_LIST_DIR}/editor_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_paint.cpp ${CMAKE_CURRENT_LIST_DIR}/kit_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meter_history.cpp)
