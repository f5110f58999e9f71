# Script bindings: bindings/GameScript.pkg and the packages it names run through the tolua++
# generator at build time (nothing generated is committed), with bindings/tolua_hooks.lua.
# A package whose $#include headers are not in the source tree yet is left out, so a binding can
# be written before the class it binds lands.
#
# This file is also the generator step itself when run with `cmake -P` (the generator exits 0
# even when it fails, so the step checks its output).

if(CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE ${OUT_CPP} ${OUT_H})
  execute_process(
    COMMAND ${TOLUA} -L ${HOOKS} -n ${NAME} -H ${OUT_H} -o ${OUT_CPP} ${PKG}
    WORKING_DIRECTORY ${WORKDIR}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT_CPP} OR err MATCHES "error")
    file(REMOVE ${OUT_CPP} ${OUT_H})
    message(FATAL_ERROR "tolua++ failed on ${PKG}:\n${out}${err}")
  endif()
  return()
endif()

set(ZOR_BINDINGS_DIR ${CMAKE_CURRENT_SOURCE_DIR}/bindings)
set(ZOR_BINDINGS_OUT ${CMAKE_CURRENT_BINARY_DIR}/generated/bindings)
file(MAKE_DIRECTORY ${ZOR_BINDINGS_OUT})

# The master package with the packages of missing classes commented out.
file(STRINGS ${ZOR_BINDINGS_DIR}/GameScript.pkg _master)
set(_filtered "")
set(_pkg_deps ${ZOR_BINDINGS_DIR}/GameScript.pkg)
foreach(line IN LISTS _master)
  if(line MATCHES "^\\$pfile \"([^\"]+)\"")
    set(_pkg_name ${CMAKE_MATCH_1})
    set(_pkg ${ZOR_BINDINGS_DIR}/${_pkg_name})
    set(_present TRUE)
    file(STRINGS ${_pkg} _includes REGEX "^\\$#include \"")
    foreach(inc IN LISTS _includes)
      string(REGEX REPLACE "^\\$#include \"([^\"]+)\".*" "\\1" _hdr "${inc}")
      if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_hdr})
        set(_present FALSE)
      endif()
    endforeach()
    if(_present)
      list(APPEND _pkg_deps ${_pkg})
      string(APPEND _filtered "$pfile \"${_pkg}\"\n")
    else()
      string(APPEND _filtered "// not yet in the tree: ${_pkg_name}\n")
    endif()
  else()
    string(APPEND _filtered "${line}\n")
  endif()
endforeach()
file(CONFIGURE OUTPUT ${ZOR_BINDINGS_OUT}/GameScript.pkg CONTENT "${_filtered}" @ONLY)

set(_hooks ${ZOR_BINDINGS_DIR}/tolua_hooks.lua)
add_custom_command(
  OUTPUT ${ZOR_BINDINGS_OUT}/GameScript.cpp ${ZOR_BINDINGS_OUT}/GameScript.h
  COMMAND ${CMAKE_COMMAND} -DTOLUA=${TOLUA_EXECUTABLE} -DHOOKS=${_hooks} -DNAME=GameScript
          -DPKG=${ZOR_BINDINGS_OUT}/GameScript.pkg -DWORKDIR=${ZOR_BINDINGS_DIR}
          -DOUT_CPP=${ZOR_BINDINGS_OUT}/GameScript.cpp -DOUT_H=${ZOR_BINDINGS_OUT}/GameScript.h
          -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${_pkg_deps} ${_hooks} ${ZOR_BINDINGS_OUT}/GameScript.pkg ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Generating the script bindings (tolua++)"
  VERBATIM)
add_custom_target(zorgen DEPENDS ${ZOR_BINDINGS_OUT}/GameScript.cpp ${ZOR_BINDINGS_OUT}/GameScript.h)

set_source_files_properties(${ZOR_BINDINGS_OUT}/GameScript.cpp PROPERTIES GENERATED TRUE)
list(APPEND ZOR_GENERATED_SOURCES ${ZOR_BINDINGS_OUT}/GameScript.cpp)
