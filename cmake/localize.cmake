# One program's build as one relocatable object whose only global definitions
# are its entries: cmake -P localize.cmake with
#   LINKER, OBJCOPY, NM  the binutils of the build
#   OBJECTS_FILE         the program's object files, one per line
#   KEEP                 the symbols that stay global, separated by commas
#   OUTPUT               the object to write
# Made local, each build keeps its own names. COMDAT groups are dropped (their
# members are local now) and GNU unique symbols, which objcopy leaves global,
# are weakened so the two builds do not clash on them.
file(STRINGS "${OBJECTS_FILE}" objects)
set(merged "${OUTPUT}.merged.o")
execute_process(COMMAND "${LINKER}" -r -o "${merged}" ${objects} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ld -r of ${OUTPUT} failed")
endif()
string(REPLACE "," "\n" keep "${KEEP}")
file(WRITE "${OUTPUT}.keep" "${keep}\n")
execute_process(COMMAND "${OBJCOPY}" --remove-section=.group "--keep-global-symbols=${OUTPUT}.keep" "${merged}"
                        "${OUTPUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objcopy of ${OUTPUT} failed")
endif()
execute_process(COMMAND "${NM}" "${merged}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm of ${merged} failed")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(unique "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* u (.+)$")
    string(APPEND unique "${CMAKE_MATCH_1}\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}.unique" "${unique}")
if(NOT unique STREQUAL "")
  execute_process(COMMAND "${OBJCOPY}" "--weaken-symbols=${OUTPUT}.unique" "${OUTPUT}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objcopy --weaken-symbols of ${OUTPUT} failed")
  endif()
endif()
file(REMOVE "${merged}")
