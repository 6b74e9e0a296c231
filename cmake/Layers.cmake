# dsa98_layer(FOLDER [DEPENDS FOLDER...] [EXCLUDE FILE...])
#
# Makes the library of one folder of src/ (dsa98_runtime for src/runtime, dsa98_platform_sim for
# src/platform/sim). Its headers are reached as "FOLDER/name.h" through an include root of its
# own in the build tree that links to that folder alone, so a library sees the headers of its
# own folder and of the folders it depends on, and nothing else.
function(dsa98_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "DEPENDS;EXCLUDE")
  string(REPLACE "/" "_" name "dsa98_${folder}")
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(excluded ${LAYER_EXCLUDE})
    list(REMOVE_ITEM sources "${PROJECT_SOURCE_DIR}/src/${folder}/${excluded}")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()

  set(root "${CMAKE_BINARY_DIR}/layers/${name}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${folder}" "${root}/${folder}" SYMBOLIC)
  target_include_directories(${name} ${scope} "${root}")

  foreach(dependency ${LAYER_DEPENDS})
    string(REPLACE "/" "_" dependencyName "dsa98_${dependency}")
    target_link_libraries(${name} ${scope} ${dependencyName})
  endforeach()
endfunction()
