# cmake -P script behind python.installed: install the build into a scratch
# prefix and run installed_check.py with only that prefix's site folder on
# PYTHONPATH.
file(REMOVE_RECURSE ${SCRATCH})
set(prefix ${SCRATCH}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${err}")
endif()

if(IS_ABSOLUTE "${SITE_DIR}")
  message(FATAL_ERROR "the package is installed outside the prefix (${SITE_DIR})")
endif()
set(site ${prefix}/${SITE_DIR})
foreach(f plotdata/__init__.py)
  if(NOT EXISTS ${site}/${f})
    message(FATAL_ERROR "not installed: ${site}/${f}")
  endif()
endforeach()

# Run from the scratch folder, so that nothing of the build tree or the
# source tree is found by accident.
execute_process(COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${site} PYTHONDONTWRITEBYTECODE=1
                        ${PYTHON} -s ${CHECK} ${site}
                WORKING_DIRECTORY ${SCRATCH}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed module failed (${rc}):\n${out}\n${err}")
endif()
message(STATUS "${out}")
file(REMOVE_RECURSE ${SCRATCH})
