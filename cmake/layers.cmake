# The core's layers link only downward: state <- image <- dos <- commands,
# and state <- content beside them (bytes in, readable forms out), with the
# window, the command line, the shared test kit, the fuzz targets
# and the benchmarks above them.  vorlip_allow_includes(TARGET FOLDER...)
# makes TARGET's build fail while one of its listed sources includes a
# project header from a folder other than FOLDER...; it runs again whenever
# one of them changes.
function(vorlip_allow_includes target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(files "")
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(h|cpp)$")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE file)
      list(APPEND files "${file}")
    endif()
  endforeach()
  string(REPLACE ";" "|" file_arg "${files}")
  string(REPLACE ";" "|" allowed_arg "${ARGN}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes-checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFILES=${file_arg} -DALLOWED=${allowed_arg} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()
