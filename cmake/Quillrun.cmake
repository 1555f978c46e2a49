# The program's modules and the one direction between them.
#
# cmake/layers.txt lists the layers bottom first, one module per line (a line may name several
# folders that form one module). Every module is one static library, target qr_<first folder with /
# replaced by _>, built from every .cpp below its folders (backends in sub-folders included, except
# sub-folders that are modules of their own). All targets include from src/, so headers are reached
# as "engine/core/core.h" or "core/time/my_time.h".
#
# quillrun_module(<folder> [USES module...] [PRIVATE_LIBS lib...] [EXCLUDE subfolder...])
#   USES: the modules whose headers this one includes (any folder of a module names it). Each must
#   sit below it in the table; the build stops otherwise. They are linked PUBLIC, so a module also
#   reaches what they use.
#   Third-party libraries are linked PRIVATE: game code that includes SDL, GL or Bullet fails to build.
#
# The modules and their uses are written to ${CMAKE_BINARY_DIR}/module_uses.txt, which test_layers
# reads beside the table.
set(QUILLRUN_LAYERS_FILE "${PROJECT_SOURCE_DIR}/cmake/layers.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QUILLRUN_LAYERS_FILE}")
set_property(GLOBAL PROPERTY QUILLRUN_MODULES "")
set_property(GLOBAL PROPERTY QUILLRUN_MODULE_USES "")

# Reads the table into QUILLRUN_LAYER_<folder> (line index) and QUILLRUN_LAYER_FOLDERS_<first folder>.
file(STRINGS "${QUILLRUN_LAYERS_FILE}" _qr_lines)
set(_qr_index 0)
set(QUILLRUN_ALL_FOLDERS "")
foreach(_qr_line IN LISTS _qr_lines)
  string(STRIP "${_qr_line}" _qr_line)
  if(_qr_line STREQUAL "" OR _qr_line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" _qr_folders "${_qr_line}")
  list(GET _qr_folders 0 _qr_first)
  foreach(_qr_folder IN LISTS _qr_folders)
    if(DEFINED QUILLRUN_LAYER_${_qr_folder})
      message(FATAL_ERROR "cmake/layers.txt: ${_qr_folder} is listed twice")
    endif()
    set(QUILLRUN_LAYER_${_qr_folder} ${_qr_index})
    set(QUILLRUN_MODULE_OF_${_qr_folder} ${_qr_first})
    list(APPEND QUILLRUN_ALL_FOLDERS ${_qr_folder})
  endforeach()
  set(QUILLRUN_LAYER_FOLDERS_${_qr_first} ${_qr_folders})
  math(EXPR _qr_index "${_qr_index} + 1")
endforeach()

# Fails the configuration unless every module in `uses` sits below `folder` in the table.
function(quillrun_check_uses folder)
  if(NOT DEFINED QUILLRUN_LAYER_${folder})
    message(FATAL_ERROR "${folder} is not in cmake/layers.txt")
  endif()
  foreach(use ${ARGN})
    if(NOT DEFINED QUILLRUN_LAYER_${use})
      message(FATAL_ERROR "${folder} uses ${use}, which is not in cmake/layers.txt")
    endif()
    if(NOT QUILLRUN_LAYER_${use} LESS QUILLRUN_LAYER_${folder})
      message(FATAL_ERROR "${folder} uses ${use}, which is not below it in cmake/layers.txt")
    endif()
  endforeach()
  list(JOIN ARGN " " joined)
  set_property(GLOBAL APPEND PROPERTY QUILLRUN_MODULE_USES "${folder}: ${joined}")
endfunction()

# The library of the module that `folder` belongs to.
function(quillrun_target_of folder out)
  string(REPLACE "/" "_" name "${QUILLRUN_MODULE_OF_${folder}}")
  set(${out} qr_${name} PARENT_SCOPE)
endfunction()

function(quillrun_module folder)
  cmake_parse_arguments(M "" "" "USES;PRIVATE_LIBS;EXCLUDE" ${ARGN})
  if(NOT DEFINED QUILLRUN_LAYER_FOLDERS_${folder})
    message(FATAL_ERROR "${folder} is not the first folder of a line of cmake/layers.txt")
  endif()
  quillrun_check_uses(${folder} ${M_USES})
  quillrun_target_of(${folder} target)
  set(sources "")
  foreach(part IN LISTS QUILLRUN_LAYER_FOLDERS_${folder})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${part}/*.cpp")
    # A sub-folder that is a module of its own is not part of this one.
    foreach(other IN LISTS QUILLRUN_ALL_FOLDERS)
      string(FIND "${other}" "${part}/" at)
      if(at EQUAL 0)
        list(FILTER found EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/src/${other}/")
      endif()
    endforeach()
    list(APPEND sources ${found})
  endforeach()
  foreach(ex ${M_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${PROJECT_SOURCE_DIR}/src/${folder}/${ex}/")
  endforeach()
  if(NOT sources)
    string(REPLACE "/" "_" name "${folder}")
    set(stub "${CMAKE_BINARY_DIR}/stubs/${name}_empty.cpp")
    file(WRITE "${stub}" "// ${folder} has no sources yet\n")
    set(sources "${stub}")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC glm::glm)
  foreach(use ${M_USES})
    quillrun_target_of(${use} used)
    target_link_libraries(${target} PUBLIC ${used})
  endforeach()
  if(M_PRIVATE_LIBS)
    target_link_libraries(${target} PRIVATE ${M_PRIVATE_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUILLRUN_MODULES ${target})
endfunction()

# quillrun_all: every module, for the tests and benchmarks that reach into any of them. The modules'
# own links order the link line; there is no group to hide a cycle.
function(quillrun_make_all)
  get_property(mods GLOBAL PROPERTY QUILLRUN_MODULES)
  add_library(quillrun_all INTERFACE)
  target_link_libraries(quillrun_all INTERFACE ${mods})
  target_include_directories(quillrun_all INTERFACE "${PROJECT_SOURCE_DIR}/src")
  get_property(uses GLOBAL PROPERTY QUILLRUN_MODULE_USES)
  list(JOIN uses "\n" text)
  file(WRITE "${CMAKE_BINARY_DIR}/module_uses.txt" "${text}\n")
endfunction()
