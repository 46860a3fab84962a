# The library is built in layers, one object library per folder of lib/.
# A layer names the layers it stands on; linking a test or a program pulls in
# the objects of a layer and of everything below it, so a layer that reaches
# upwards fails to link instead of silently growing a cycle.

set(PLOTDATA_LAYERS input options model contour writer reader foreign export api)
set(PLOTDATA_DEPS_input "")
set(PLOTDATA_DEPS_options input)
set(PLOTDATA_DEPS_model options input)
set(PLOTDATA_DEPS_contour model options input)
set(PLOTDATA_DEPS_writer contour model options input)
set(PLOTDATA_DEPS_reader contour model options input)
set(PLOTDATA_DEPS_foreign model options input)
# pictures of datasets on cairo; knows no file format. Built only where
# cairo and pango are found, and kept out of the installed library, which
# needs nothing but the standard library.
set(PLOTDATA_DEPS_plot contour model options input)
# summaries and curve export (JSON, CSV, GeoJSON); knows no program
set(PLOTDATA_DEPS_export writer contour model options input)
# the public C++ API (<plotdata/plotdata.h>): owners over the layers below
set(PLOTDATA_DEPS_api writer reader foreign contour model options input)

# plotdata_layer(NAME): the object library pd_NAME from lib/NAME/*.cpp
function(plotdata_layer name)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/lib/${name}/*.cpp)
  if(NOT srcs)
    # a layer that has no code yet still gets a target
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/pd_${name}_empty.cpp)
    file(WRITE ${empty} "")
    set(srcs ${empty})
  endif()
  add_library(pd_${name} OBJECT ${srcs})
  target_include_directories(pd_${name} PUBLIC ${PROJECT_SOURCE_DIR}/lib)
  if(name STREQUAL "api")
    # the public header, as users include it
    target_include_directories(pd_${name} PUBLIC ${PROJECT_SOURCE_DIR}/include)
  endif()
  set_target_properties(pd_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# plotdata_objects(OUT LAYER...): the object files of the layers and all below
function(plotdata_objects out)
  set(all "")
  foreach(l IN LISTS ARGN)
    list(APPEND all ${l} ${PLOTDATA_DEPS_${l}})
  endforeach()
  list(REMOVE_DUPLICATES all)
  set(objs "")
  foreach(l IN LISTS PLOTDATA_LAYERS PLOTDATA_PICTURE_LAYERS)
    if(l IN_LIST all)
      list(APPEND objs $<TARGET_OBJECTS:pd_${l}>)
    endif()
  endforeach()
  set(${out} ${objs} PARENT_SCOPE)
endfunction()
