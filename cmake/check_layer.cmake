# Fails when a file of a layer includes a project header that the layer may not
# use. Run by reel_layer with LIST_FILE (FILES, ALLOWED, LAYER), SOURCE_DIR
# and STAMP.
include(${LIST_FILE})
set(bad "")
foreach(file ${FILES})
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    # Generated headers (the version) live in the build tree and carry no folder.
    if(NOT header MATCHES "/")
      continue()
    endif()
    list(FIND ALLOWED ${header} found)
    if(found EQUAL -1)
      file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
      string(APPEND bad "\n  ${relative} includes \"${header}\"")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "layer ${LAYER} includes headers of layers it does not use:${bad}")
endif()
file(TOUCH ${STAMP})
