# Writes ready-to-run copies of the tools into a folder: each copy finds the
# shared module through a path relative to its own folder and runs with the
# interpreter that imports matplotlib, named on its first line.
#   mfh_write_tools(OUT_DIR MODULE_DIR): MODULE_DIR relative to OUT_DIR; with
#   "." the module is copied beside the tools.
# Reads MFH_TOOLS, MFH_TOOLS_SOURCE_DIR and MFH_PYTHON. Run as a script (-P)
# with MFH_TOOLS_OUT_DIR set, it writes the copies of the build folder.
function(mfh_write_tools out_dir module_dir)
  foreach(tool ${MFH_TOOLS})
    file(READ "${MFH_TOOLS_SOURCE_DIR}/${tool}" text)
    string(REPLACE "_MODULE_DIR = \".\"" "_MODULE_DIR = \"${module_dir}\"" text "${text}")
    if(MFH_PYTHON)
      string(REPLACE "#!/usr/bin/env python3" "#!${MFH_PYTHON}" text "${text}")
    endif()
    file(WRITE "${out_dir}/${tool}.new" "${text}")
    file(CHMOD "${out_dir}/${tool}.new" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(RENAME "${out_dir}/${tool}.new" "${out_dir}/${tool}")
  endforeach()
  if(module_dir STREQUAL ".")
    file(READ "${MFH_TOOLS_SOURCE_DIR}/mfhtools.py" text)
    file(WRITE "${out_dir}/mfhtools.py" "${text}")
  endif()
endfunction()

if(DEFINED MFH_TOOLS_OUT_DIR)
  string(REPLACE "," ";" MFH_TOOLS "${MFH_TOOLS}")
  mfh_write_tools("${MFH_TOOLS_OUT_DIR}" ".")
endif()
