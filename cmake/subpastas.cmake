# Adds every direct sub-folder that has a CMakeLists.txt, in name order, so a
# new library or tool needs no edit of its parent's list.
function(adicionar_subpastas)
  file(GLOB _pastas LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _pastas)
  foreach(_pasta ${_pastas})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_pasta}/CMakeLists.txt)
      add_subdirectory(${_pasta})
    endif()
  endforeach()
endfunction()
