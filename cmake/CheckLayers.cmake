# Fails on an include that crosses the layers of the source tree SRC:
#  - folders stand in the order of LS_LAYER_ORDER (Layers.cmake); a folder
#    includes only itself and the folders before it, and every folder of
#    SRC has its place in that order;
#  - files directly in a folder (the engine) include no wx, no OpenGL header
#    and nothing of a gl/ or gui/ folder;
#  - gl/ files include no wx and nothing of a gui/ folder.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# Includes that still cross the folder order until the ray document gives up
# its display state; each entry is "<file below SRC>><folder it may still
# include>".
set(pending "rayfile/RayFileDocument.h>view")

set(bad "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SRC} ${SRC}/*)
foreach(folder ${folders})
  if(NOT IS_DIRECTORY ${SRC}/${folder})
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
  list(FIND LS_LAYER_ORDER ${folder} rank)
  if(rank EQUAL -1)
    foreach(f ${files})
      list(APPEND bad "${SRC}/${f}: ${folder} is not a folder of the layer order (${LS_LAYER_ORDER})")
    endforeach()
    continue()
  endif()
  foreach(f ${files})
    file(STRINGS ${SRC}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    string(REGEX MATCH "^[^/]+/[^/]+$" engine "${f}")
    string(REGEX MATCH "/gl/" gl "${f}")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" target "${line}")
      if(engine AND target MATCHES "^(wx/|GL/|glew)|/(gl|gui)/")
        list(APPEND bad "${SRC}/${f}: the engine includes ${target}")
      elseif(gl AND target MATCHES "^wx/|/gui/")
        list(APPEND bad "${SRC}/${f}: a gl file includes ${target}")
      endif()
      string(REGEX MATCH "^[^/]+" other "${target}")
      list(FIND LS_LAYER_ORDER "${other}" otherRank)
      if(otherRank GREATER rank AND NOT "${f}>${other}" IN_LIST pending)
        list(APPEND bad "${SRC}/${f}: ${folder} includes ${target} of the later folder ${other}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "Layer violations:\n${bad}")
endif()
message(STATUS "layers clean")
