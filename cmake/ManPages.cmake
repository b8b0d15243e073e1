# The manual pages in docs/ carry the project's version in their .TH line
# (the fourth field, "Reel Register VERSION"). The version is written once, in
# project(); configuring fails while a page names another, and editing a page
# configures again.
function(reel_check_man_pages)
  string(REPLACE "." "\\." version "${PROJECT_VERSION}")
  file(GLOB pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.1)
  foreach(page ${pages})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
    file(STRINGS ${page} title REGEX "^\\.TH " LIMIT_COUNT 1)
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${page})
    if(NOT title MATCHES "\"Reel Register ${version}\"")
      message(FATAL_ERROR "${name}: the .TH line must name \"Reel Register ${PROJECT_VERSION}\" "
                          "(the project's version), not: ${title}")
    endif()
  endforeach()
endfunction()
