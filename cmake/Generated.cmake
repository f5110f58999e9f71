# Script bindings: bindings/GameScript.pkg and the packages it names run through the tolua++
# generator at build time (nothing generated is committed), with bindings/tolua_hooks.lua.
# Which packages are left out while their classes are missing is decided at configure time
# (cmake/BindingPackages.cmake), so a binding can be written before the class it binds lands.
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
include(${CMAKE_CURRENT_LIST_DIR}/BindingPackages.cmake)
zor_binding_packages(${ZOR_BINDINGS_DIR}/GameScript.pkg ${CMAKE_CURRENT_SOURCE_DIR} _filtered _pkg_deps)
file(CONFIGURE OUTPUT ${ZOR_BINDINGS_OUT}/GameScript.pkg CONTENT "${_filtered}" @ONLY)
# A package added or removed changes what is left out.
file(GLOB_RECURSE _pkg_files CONFIGURE_DEPENDS ${ZOR_BINDINGS_DIR}/*.pkg)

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
