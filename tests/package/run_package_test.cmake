# cmake -P script behind the package.find_package test; the variables come
# from tests/package/CMakeLists.txt.

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(run_out "${out}" PARENT_SCOPE)
  set(run_err "${err}" PARENT_SCOPE)
endfunction()

set(prefix ${SCRATCH}/prefix)
file(REMOVE_RECURSE ${SCRATCH})

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# qoxplot is built only where cairo and pango are found
set(picture_program "")
if(WITH_QOXPLOT)
  set(picture_program ${BINDIR}/qoxplot)
endif()
foreach(f ${BINDIR}/qox2qox ${BINDIR}/zentra2qox ${BINDIR}/morvik2qox ${picture_program}
          ${LIBDIR}/libplotdata.a ${INCLUDEDIR}/plotdata/plotdata.h
          ${LIBDIR}/cmake/plotdata/plotdataConfig.cmake
          ${LIBDIR}/cmake/plotdata/plotdataConfigVersion.cmake
          ${MANDIR}/man1/qox2qox.1 ${MANDIR}/man1/zentra2qox.1
          ${MANDIR}/man1/morvik2qox.1 ${MANDIR}/man1/qoxplot.1
          ${MANDIR}/man5/qox.5 ${DOCDIR}/LICENSE)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# Only the public header is installed: the layers' own headers (model/,
# input/, ...) stay out of the users' include path.
file(GLOB_RECURSE headers RELATIVE ${prefix}/${INCLUDEDIR} ${prefix}/${INCLUDEDIR}/*)
if(NOT headers STREQUAL "plotdata/plotdata.h")
  message(FATAL_ERROR "installed headers: ${headers}\nexpected only plotdata/plotdata.h")
endif()

# Only the scratch prefix may provide the package, not a copy installed on
# the machine or the build tree.
set(configure_args -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DEXAMPLE_SOURCE=${EXAMPLE_SOURCE})

run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${SCRATCH}/build
    ${configure_args})
string(FIND "${run_out}" "plotdata ${VERSION} found in ${prefix}/${LIBDIR}/cmake/plotdata" at)
if(at EQUAL -1)
  message(FATAL_ERROR "plotdata ${VERSION} not found in the scratch prefix:\n${run_out}")
endif()

run("building the consumer" ${CMAKE_COMMAND} --build ${SCRATCH}/build)

# The example lists what it read and nothing else: the library's progress
# lines go to the API's messages, not to the terminal. Its binary output,
# read again, lists the same.
set(plate "Contour \"heated plate\"
  level 25: 1 curves
  level 30: 1 curves
  level 40: 1 curves
  level 50: 1 curves
  level 60: 1 curves
  level 70: 1 curves
")
set(curves "2D Curve \"two curves\"
  0 0 0
  1 1 0
  2 4 0
  3 9 0
")
foreach(sample plate curves)
  run("running the example on ${sample}.qox" ${SCRATCH}/build/example
      ${EXAMPLES_DIR}/${sample}.qox ${SCRATCH}/${sample}.bin.qox)
  if(NOT run_out STREQUAL "${${sample}}" OR NOT run_err STREQUAL "")
    message(FATAL_ERROR "example on ${sample}.qox:\n${run_out}\nstderr:\n${run_err}\nexpected:\n${${sample}}")
  endif()
  run("running the example on its binary ${sample}.qox" ${SCRATCH}/build/example
      ${SCRATCH}/${sample}.bin.qox ${SCRATCH}/${sample}.again.qox)
  if(NOT run_out STREQUAL "${${sample}}")
    message(FATAL_ERROR "example on its own ${sample}.bin.qox:\n${run_out}\nexpected:\n${${sample}}")
  endif()
endforeach()

# A file that cannot be read ends the example with the reader's message.
execute_process(COMMAND ${SCRATCH}/build/example ${SCRATCH}/missing.qox ${SCRATCH}/out.qox
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT out STREQUAL "" OR NOT err STREQUAL "cat : couldn't open file ${SCRATCH}/missing.qox\n")
  message(FATAL_ERROR "example on a missing file (${rc}):\n${out}\nstderr:\n${err}")
endif()

# The version file must refuse a version this package does not provide.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${SCRATCH}/build-v99
                ${configure_args} -DPLOTDATA_WANTED_VERSION=99.0
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "find_package(plotdata 99.0) succeeded against version ${VERSION}")
endif()

file(REMOVE_RECURSE ${SCRATCH})
