# One library per source folder, with the layering enforced by the compiler.
#
# qv_layer(<target> DIR <folder> [DEPENDS <targets>...] [LIBS <targets>...] [EXCLUDE <regex>...])
#
# Every .cpp under <folder> (relative to the source root) is compiled into <target>. A folder with no
# sources yet (or not there at all) gives an INTERFACE library: it costs nothing, and the moment a .cpp
# appears the glob notices, the build reconfigures and the library is compiled.
#
# Each library publishes an include root of its own, a staging folder in the build tree that holds one
# symbolic link, <folder> -> the source folder. "platform/core/log.h" therefore resolves only for code
# that links the core library (directly or through a PUBLIC dependency): an include against the layers
# fails to compile, not just to link. DEPENDS are the layers below (PUBLIC: a folder may use everything
# its dependencies may); LIBS are outside libraries used by the sources only (PRIVATE).
set(QV_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include_roots")

# Gives <target> an include root holding only <folder> ("tools/gallery/x.h" for the gallery itself).
function(qv_include_root target scope folder)
  set(root "${QV_INCLUDE_ROOTS}/${target}")
  set(link "${root}/${folder}")
  get_filename_component(link_parent "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${link_parent}")
  # A dangling link is harmless: it starts resolving once the folder is created.
  if(NOT IS_SYMLINK "${link}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${root}")
endfunction()

function(qv_layer target)
  cmake_parse_arguments(L "" "DIR" "DEPENDS;LIBS;EXCLUDE" ${ARGN})
  if(NOT L_DIR)
    message(FATAL_ERROR "qv_layer(${target}): DIR is required")
  endif()
  set(src "${CMAKE_SOURCE_DIR}/${L_DIR}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${src}/*.cpp")
  foreach(rx ${L_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${rx}")
  endforeach()

  if(sources)
    add_library(${target} STATIC ${sources})
    qv_target_defaults(${target})
    qv_include_root(${target} PUBLIC ${L_DIR})
    target_link_libraries(${target} PUBLIC ${L_DEPENDS} PRIVATE ${L_LIBS})
  else()
    add_library(${target} INTERFACE)
    qv_include_root(${target} INTERFACE ${L_DIR})
    target_link_libraries(${target} INTERFACE ${L_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QV_LAYERS ${target})
endfunction()

# The compiled (STATIC) libraries among the given layer targets.
function(qv_compiled_layers out)
  set(result)
  foreach(t ${ARGN})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND result ${t})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
