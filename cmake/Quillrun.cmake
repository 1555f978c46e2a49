# quillrun_module(<folder> [PRIVATE_LIBS lib...])
#
# One static library per source folder: every .cpp below src/<folder> (backends in sub-folders
# included) goes into target qr_<folder with / replaced by _>. All targets include from src/, so
# headers are reached as "engine/core/core.h" or "core/time/my_time.h".
# Third-party libraries are linked PRIVATE: game code that includes SDL, GL or Bullet fails to build.
set_property(GLOBAL PROPERTY QUILLRUN_MODULES "")

function(quillrun_module folder)
  cmake_parse_arguments(M "" "" "PRIVATE_LIBS;EXCLUDE" ${ARGN})
  string(REPLACE "/" "_" name "${folder}")
  set(target qr_${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(ex ${M_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${PROJECT_SOURCE_DIR}/src/${folder}/${ex}/")
  endforeach()
  if(NOT sources)
    set(stub "${CMAKE_BINARY_DIR}/stubs/${name}_empty.cpp")
    file(WRITE "${stub}" "// ${folder} has no sources yet\n")
    set(sources "${stub}")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC glm::glm)
  if(M_PRIVATE_LIBS)
    target_link_libraries(${target} PRIVATE ${M_PRIVATE_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUILLRUN_MODULES ${target})
endfunction()

# quillrun_all: every module, linked as one group so modules may call each other freely.
function(quillrun_make_all)
  get_property(mods GLOBAL PROPERTY QUILLRUN_MODULES)
  list(JOIN mods "," joined)
  add_library(quillrun_all INTERFACE)
  target_link_libraries(quillrun_all INTERFACE "$<LINK_GROUP:RESCAN,${joined}>")
  target_include_directories(quillrun_all INTERFACE "${PROJECT_SOURCE_DIR}/src")
endfunction()
