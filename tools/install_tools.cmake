# Install-time step of the tools (variables set by tools/CMakeLists.txt):
# each copy gets the module's folder relative to its own and the interpreter
# that imports matplotlib on its first line.
include("${MFH_TOOLS_SOURCE_DIR}/write_tools.cmake")
foreach(dir BINDIR MODULE_DESTINATION)
  if(IS_ABSOLUTE "${MFH_TOOLS_${dir}}")
    set(full_${dir} "${MFH_TOOLS_${dir}}")
  else()
    set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${MFH_TOOLS_${dir}}")
  endif()
endforeach()
file(RELATIVE_PATH module_from_bindir "${full_BINDIR}" "${full_MODULE_DESTINATION}")

file(MAKE_DIRECTORY "${MFH_TOOLS_STAGING_DIR}")
mfh_write_tools("${MFH_TOOLS_STAGING_DIR}" "${module_from_bindir}")
foreach(tool ${MFH_TOOLS})
  file(INSTALL "${MFH_TOOLS_STAGING_DIR}/${tool}" DESTINATION "${full_BINDIR}" USE_SOURCE_PERMISSIONS)
endforeach()
