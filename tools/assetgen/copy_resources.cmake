# Copies the hand-written resource folders that exist in the source tree into the resource folder.
# Run by the build as: cmake -DSRC=<source dir> -DDST=<resource dir> -P copy_resources.cmake
foreach(res_dir assets shaders themes)
  if(EXISTS "${SRC}/${res_dir}")
    file(COPY "${SRC}/${res_dir}" DESTINATION "${DST}")
  endif()
endforeach()
