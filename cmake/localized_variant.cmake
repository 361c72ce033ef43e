# mfh_localized_variant(name variant_dir KEEP symbol...
#                       PROGRAM_LIBRARIES lib... SOURCES src... [USES target...] [DEFINITIONS def...])
# Both programs define the same names (history, readinput, mallocstate, ...),
# so one binary can hold both only if each program's build keeps its names to
# itself. This compiles the sources of the program's libraries (all but
# tensor/stop_exit.cpp: the binary chooses how a fatal stop ends) and SOURCES
# again, against variant_dir's headers, position independent and without
# link-time optimization, and merges them into one relocatable object
# ${name}.o whose only global definitions are the KEEP symbols. Its path goes
# into ${name}_OBJECT. USES: targets whose headers the sources include.
function(mfh_localized_variant name variant_dir)
  cmake_parse_arguments(V "" "" "KEEP;PROGRAM_LIBRARIES;SOURCES;USES;DEFINITIONS" ${ARGN})
  set(program_sources "")
  foreach(lib IN LISTS V_PROGRAM_LIBRARIES)
    get_target_property(lib_sources ${lib} SOURCES)
    get_target_property(lib_dir ${lib} SOURCE_DIR)
    foreach(src IN LISTS lib_sources)
      if(NOT IS_ABSOLUTE "${src}")
        set(src "${lib_dir}/${src}")
      endif()
      if(NOT src MATCHES "tensor/stop_exit.cpp$")
        list(APPEND program_sources "${src}")
      endif()
    endforeach()
  endforeach()
  add_library(${name}_objects OBJECT ${program_sources} ${V_SOURCES})
  target_include_directories(${name}_objects PRIVATE ${PROJECT_SOURCE_DIR}/${variant_dir} ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name}_objects PRIVATE MFH_VERSION="${PROJECT_VERSION}" ${V_DEFINITIONS})
  set_target_properties(${name}_objects PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF POSITION_INDEPENDENT_CODE ON)
  if(V_USES)
    target_link_libraries(${name}_objects PRIVATE ${V_USES})
  endif()

  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}.o)
  set(objects_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_objects.txt)
  file(GENERATE OUTPUT ${objects_file} CONTENT "$<JOIN:$<TARGET_OBJECTS:${name}_objects>,\n>\n")
  string(REPLACE ";" "," keep "${V_KEEP}")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DLINKER=${CMAKE_LINKER} -DOBJCOPY=${CMAKE_OBJCOPY} -DNM=${CMAKE_NM}
            -DOBJECTS_FILE=${objects_file} -DKEEP=${keep} -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/localize.cmake
    DEPENDS ${name}_objects $<TARGET_OBJECTS:${name}_objects> ${PROJECT_SOURCE_DIR}/cmake/localize.cmake
    COMMENT "Localizing the symbols of ${name}"
    VERBATIM COMMAND_EXPAND_LISTS)
  set(${name}_OBJECT ${output} PARENT_SCOPE)
endfunction()
