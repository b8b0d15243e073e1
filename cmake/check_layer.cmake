# Fails when a file of a layer (or of a program's main) includes a project
# header that it may not use, or when the layer declares a layer among its
# USES whose headers none of its files include. Run by reel_layer and
# reel_program, at configure time and again at build time whenever one of the
# files changes, with LIST_FILE (LAYER, FILES, OWN, USES, HEADERS_<used>,
# FREESTANDING, GENERATED), SOURCE_DIR and STAMP (touched when the check
# passes; optional).
#
# Both include forms are checked: "..." is resolved against the including
# file's folder first and then against the project root, as the compiler
# does; <...> names a project header when the project root holds that file.
# A "..." include that names no project file must be one of the generated
# headers (the version, the install folders).
cmake_minimum_required(VERSION 3.21)
include(${LIST_FILE})
set(bad "")
set(hit "")
foreach(file ${FILES})
  file(RELATIVE_PATH relative_file ${SOURCE_DIR} ${file})
  get_filename_component(folder ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*" "\\1" form "${line}")
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"].*" "\\2" named "${line}")
    set(header "")
    if(form STREQUAL "\"" AND EXISTS ${folder}/${named})
      get_filename_component(resolved ${folder}/${named} ABSOLUTE)
      file(RELATIVE_PATH header ${SOURCE_DIR} ${resolved})
    elseif(EXISTS ${SOURCE_DIR}/${named} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${named})
      get_filename_component(resolved ${SOURCE_DIR}/${named} ABSOLUTE)
      file(RELATIVE_PATH header ${SOURCE_DIR} ${resolved})
    elseif(form STREQUAL "\"")
      if(NOT named IN_LIST GENERATED)
        string(APPEND bad "\n  ${relative_file} includes \"${named}\", which is no file of the project")
      endif()
      continue()
    else()
      # A system or library header.
      continue()
    endif()
    if(header IN_LIST OWN OR header IN_LIST FREESTANDING)
      continue()
    endif()
    set(found "")
    foreach(used ${USES})
      if(header IN_LIST HEADERS_${used})
        set(found ${used})
        break()
      endif()
    endforeach()
    if(found)
      list(APPEND hit ${found})
    else()
      if(form STREQUAL "<")
        string(APPEND bad "\n  ${relative_file} includes <${named}>")
      else()
        string(APPEND bad "\n  ${relative_file} includes \"${named}\"")
      endif()
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "${LAYER} includes headers of layers it does not use:${bad}")
endif()
foreach(used ${USES})
  if(NOT used IN_LIST hit)
    message(FATAL_ERROR "${LAYER} declares that it uses ${used} but includes none of its headers")
  endif()
endforeach()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
