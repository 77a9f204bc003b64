# Reads the application's layers (cmake/AppLayers.txt) and the includes still allowed to cross
# them (cmake/AppLayersPending.txt), the files scripts/check-app-layers checks the sources
# against, into variables of the calling scope:
#   LIRVANE_APP_LAYERS            the layers bottom to top, as names LIRVANE_APP_LAYER_<n>
#   LIRVANE_APP_LAYER_<n>         the folders of layer n
#   LIRVANE_APP_EDGES_<folder>    the folders it builds on beside the layers under it
#   LIRVANE_APP_PENDING_<folder>  the folders it still includes against the layers
#   LIRVANE_APP_TEST_<folder>     what its test program links beside its library
macro(lirvane_read_app_layers)
  set(_layers_file ${PROJECT_SOURCE_DIR}/cmake/AppLayers.txt)
  set(_pending_file ${PROJECT_SOURCE_DIR}/cmake/AppLayersPending.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_layers_file} ${_pending_file})
  set(LIRVANE_APP_LAYERS)
  file(STRINGS ${_layers_file} _lines)
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^layer[ \t]+([^#]+)")
      string(STRIP "${CMAKE_MATCH_1}" _folders)
      string(REGEX REPLACE "[ \t]+" ";" _folders "${_folders}")
      list(LENGTH LIRVANE_APP_LAYERS _n)
      set(LIRVANE_APP_LAYER_${_n} ${_folders})
      list(APPEND LIRVANE_APP_LAYERS LIRVANE_APP_LAYER_${_n})
      foreach(_folder ${_folders})
        set(LIRVANE_APP_EDGES_${_folder})
        set(LIRVANE_APP_PENDING_${_folder})
        set(LIRVANE_APP_TEST_${_folder})
      endforeach()
    elseif(_line MATCHES "^edge[ \t]+([a-z_]+)[ \t]*->[ \t]*([a-z_]+)[ \t]*:")
      list(APPEND LIRVANE_APP_EDGES_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    elseif(_line MATCHES "^test[ \t]+([a-z_]+)[ \t]*->[ \t]*([a-z_]+)[ \t]*:")
      list(APPEND LIRVANE_APP_TEST_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
  endforeach()
  if(EXISTS ${_pending_file})
    file(STRINGS ${_pending_file} _lines)
    foreach(_line IN LISTS _lines)
      if(_line MATCHES "^([a-z_]+)[ \t]*->[ \t]*([a-z_]+)[ \t]+[0-9]+")
        list(APPEND LIRVANE_APP_PENDING_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
      endif()
    endforeach()
  endif()
endmacro()
