# The master binding package names every package in registration order. A package is left out
# while it is not in the tree, or while a header it $#includes is not; a class must never be
# registered before its script base, so keeping a derived class while its base's package is left
# out (or declaring it before its base) stops the configure step instead of dropping the base
# silently. Every .pkg file of the bindings folder must have a slot, so a misspelt slot cannot
# leave a package out unnoticed.
#
# Run with `cmake -DMASTER=... -DSOURCE_ROOT=... -DOUT=... -P BindingPackages.cmake` it writes
# the filtered master package (the tests drive it that way).

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# zor_binding_packages(<master.pkg> <source root> <out text var> <out deps var>)
function(zor_binding_packages master source_root out_text out_deps)
  get_filename_component(_dir ${master} DIRECTORY)
  file(STRINGS ${master} _lines)
  set(_text "")
  set(_deps ${master})
  set(_slots "")
  set(_kept_classes "")     # classes registered so far
  set(_dropped_classes "")  # classes of packages left out, with the package named after "@"
  foreach(line IN LISTS _lines)
    if(NOT line MATCHES "^\\$pfile \"([^\"]+)\"")
      string(APPEND _text "${line}\n")
      continue()
    endif()
    set(_name ${CMAKE_MATCH_1})
    set(_pkg ${_dir}/${_name})
    list(APPEND _slots ${_pkg})
    if(NOT EXISTS ${_pkg})
      string(APPEND _text "// not yet in the tree: ${_name}\n")
      continue()
    endif()

    set(_present TRUE)
    file(STRINGS ${_pkg} _includes REGEX "^\\$#include \"")
    foreach(inc IN LISTS _includes)
      string(REGEX REPLACE "^\\$#include \"([^\"]+)\".*" "\\1" _hdr "${inc}")
      if(NOT EXISTS ${source_root}/${_hdr})
        set(_present FALSE)
      endif()
    endforeach()

    # Classes with their bases; a namespace line qualifies the classes after it.
    set(_ns "")
    file(STRINGS ${_pkg} _decls REGEX "^[ \t]*(namespace|class|struct)[ \t]")
    foreach(decl IN LISTS _decls)
      if(decl MATCHES "^[ \t]*namespace[ \t]+([A-Za-z0-9_]+)")
        set(_ns "${CMAKE_MATCH_1}::")
        continue()
      endif()
      if(NOT decl MATCHES "^[ \t]*(class|struct)[ \t]+([A-Za-z0-9_]+)[ \t]*(:[ \t]*public[ \t]+([A-Za-z0-9_:]+))?")
        continue()
      endif()
      set(_class ${_ns}${CMAKE_MATCH_2})
      set(_base ${CMAKE_MATCH_4})
      if(NOT _present)
        list(APPEND _dropped_classes "${_class}@${_name}")
        continue()
      endif()
      if(_base)
        if(_ns AND "${_ns}${_base}" IN_LIST _kept_classes)
          set(_base ${_ns}${_base})
        endif()
        if(NOT _base IN_LIST _kept_classes)
          set(_why "its base ${_base} is declared in no earlier package")
          foreach(dropped IN LISTS _dropped_classes)
            if(dropped MATCHES "^${_base}@(.*)$")
              set(_why "the package of its base ${_base} (${CMAKE_MATCH_1}) is left out")
            endif()
          endforeach()
          message(FATAL_ERROR "Script bindings: ${_class} of ${_name} cannot be registered: ${_why}")
        endif()
      endif()
      list(APPEND _kept_classes ${_class})
    endforeach()

    if(_present)
      list(APPEND _deps ${_pkg})
      string(APPEND _text "$pfile \"${_pkg}\"\n")
    else()
      string(APPEND _text "// not yet in the tree: ${_name}\n")
    endif()
  endforeach()

  file(GLOB_RECURSE _all ${_dir}/*.pkg)
  foreach(pkg IN LISTS _all)
    if(NOT pkg STREQUAL master AND NOT pkg IN_LIST _slots)
      file(RELATIVE_PATH _rel ${_dir} ${pkg})
      message(FATAL_ERROR "Script bindings: ${_rel} has no slot in ${master}")
    endif()
  endforeach()

  set(${out_text} "${_text}" PARENT_SCOPE)
  set(${out_deps} ${_deps} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  zor_binding_packages(${MASTER} ${SOURCE_ROOT} _text _deps)
  file(WRITE ${OUT} "${_text}")
endif()
