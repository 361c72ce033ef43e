# Install-time step of the tools (variables set by tools/CMakeLists.txt):
# each copy gets the module's folder relative to its own and the interpreter
# that imports matplotlib on its first line.
foreach(dir BINDIR MODULE_DESTINATION)
  if(IS_ABSOLUTE "${MFH_TOOLS_${dir}}")
    set(full_${dir} "${MFH_TOOLS_${dir}}")
  else()
    set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${MFH_TOOLS_${dir}}")
  endif()
endforeach()
file(RELATIVE_PATH module_from_bindir "${full_BINDIR}" "${full_MODULE_DESTINATION}")

foreach(tool ${MFH_TOOLS})
  file(READ "${MFH_TOOLS_SOURCE_DIR}/${tool}" text)
  string(REPLACE "_MODULE_DIR = \".\"" "_MODULE_DIR = \"${module_from_bindir}\"" text "${text}")
  if(MFH_PYTHON)
    string(REPLACE "#!/usr/bin/env python3" "#!${MFH_PYTHON}" text "${text}")
  endif()
  file(WRITE "${MFH_TOOLS_STAGING_DIR}/${tool}" "${text}")
  file(INSTALL "${MFH_TOOLS_STAGING_DIR}/${tool}" DESTINATION "${full_BINDIR}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
