# Source layers by folder:
#   src/<dir>/*.cpp      engine (no wx, no GL)
#   src/<dir>/gl/*.cpp   GL drawing (no wx)
#   src/<dir>/gui/*.cpp  windows (wx)
# New files join their layer by where they are put; no list to edit.
#
# The folders in the order they build on each other: a folder includes only
# itself and the folders before it (CheckLayers.cmake).
set(LS_LAYER_ORDER core ui geometry farfield rayfile view tools app)
function(ls_collect_sources out layer)
  if(layer STREQUAL "")
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*/*.cpp)
  else()
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*/${layer}/*.cpp)
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(ls_collect_tests out layer)
  if(layer STREQUAL "")
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/*.cpp)
    list(FILTER found EXCLUDE REGEX "/tests/(gui|fuzz)/")
  else()
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/${layer}/*.cpp)
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
