# cmake -P script behind the package.find_package test; the variables come
# from tests/package/CMakeLists.txt.

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(run_out "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${SCRATCH}/prefix)
file(REMOVE_RECURSE ${SCRATCH})

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# qoxplot is built only where cairo and pango are found
set(picture_program "")
if(WITH_QOXPLOT)
  set(picture_program bin/qoxplot)
endif()
foreach(f bin/qox2qox bin/zentra2qox bin/morvik2qox ${picture_program} lib/libplotdata.a
          include/plotdata/reader/kelvaro.h include/plotdata/model/dataset.h
          lib/cmake/plotdata/plotdataConfig.cmake
          lib/cmake/plotdata/plotdataConfigVersion.cmake
          share/man/man1/qox2qox.1 share/man/man1/zentra2qox.1
          share/man/man1/morvik2qox.1 share/man/man1/qoxplot.1
          share/man/man5/qox.5)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# Only the scratch prefix may provide the package, not a copy installed on
# the machine or the build tree.
set(configure_args -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)

run("configuring the consumer" ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${SCRATCH}/build
    ${configure_args})
string(FIND "${run_out}" "plotdata ${VERSION} found in ${prefix}/lib/cmake/plotdata" at)
if(at EQUAL -1)
  message(FATAL_ERROR "plotdata ${VERSION} not found in the scratch prefix:\n${run_out}")
endif()

run("building the consumer" ${CMAKE_COMMAND} --build ${SCRATCH}/build)

run("running the consumer" ${SCRATCH}/build/count_datasets ${SAMPLE})
string(REGEX MATCHALL "plotdata: [^\n]*\n" got "${run_out}")
string(JOIN "" got ${got})
set(want "plotdata: 3 datasets
plotdata: 2D Curve \"tide gauge\", 2 curves
plotdata: 3D Curve \"sample.qox.1\", 1 curves
plotdata: Vector \"current\", 0 curves
")
if(NOT got STREQUAL want)
  message(FATAL_ERROR "consumer output:\n${got}\nexpected:\n${want}")
endif()

# The version file must refuse a version this package does not provide.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${SCRATCH}/build-v99
                ${configure_args} -DPLOTDATA_WANTED_VERSION=99.0
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  message(FATAL_ERROR "find_package(plotdata 99.0) succeeded against version ${VERSION}")
endif()

file(REMOVE_RECURSE ${SCRATCH})
