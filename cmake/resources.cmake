# Hand-written resource folders (and single files) copied into the build tree's resource folder, file by file, so the
# game, tests and benchmarks find them by resource name ("shaders/...") under ${QV_RESOURCE_DIR}.
# Independent of QV_ASSETS: sanitizer and fuzz builds skip the media generator but still need these.
# A target that reads them depends on `qv_resources`.
function(qv_copy_resource_folders)
  set(outputs)
  foreach(folder ${ARGN})
    if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${folder}")
      file(GLOB_RECURSE files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*")
    elseif(EXISTS "${CMAKE_SOURCE_DIR}/${folder}")
      set(files "${CMAKE_SOURCE_DIR}/${folder}")
    else()
      set(files)
    endif()
    foreach(src ${files})
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${src}")
      set(dst "${QV_RESOURCE_DIR}/${rel}")
      add_custom_command(OUTPUT "${dst}"
        COMMAND ${CMAKE_COMMAND} -E copy "${src}" "${dst}"
        DEPENDS "${src}"
        COMMENT "Copying ${rel} into the resource folder")
      list(APPEND outputs "${dst}")
    endforeach()
  endforeach()
  add_custom_target(qv_resources ALL DEPENDS ${outputs})
endfunction()

# The licence list travels with the game: the credits panel points at it.
qv_copy_resource_folders(assets shaders themes THIRD_PARTY_LICENSES.md)
