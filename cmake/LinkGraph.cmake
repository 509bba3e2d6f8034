# The build's link graph as a text file, for the layering test to hold the
# includes against: every target the project defines, its folder (relative
# to the source root), its sources inside the tree, and its direct link
# dependencies among the project's own targets, aliases resolved.
#
#   target <name> <folder>
#   source <name> <file>
#   link <name> <dependency>
#
# Call once every target exists: at the end of the top-level CMakeLists.txt.

function(_jelly_link_graph_folder dir out)
  set(text "")  # a function sees its caller's variables
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()  # custom targets link nothing
    endif()
    string(APPEND text "target ${target} ${folder}\n")

    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${source} NORMALIZE inside)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${source} NORMALIZE generated)
      if(inside AND NOT generated)
        file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
        string(APPEND text "source ${target} ${source}\n")
      endif()
    endforeach()

    set(dependencies "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(items ${target} ${property})
      if(items)
        list(APPEND dependencies ${items})
      endif()
    endforeach()
    set(written "")
    foreach(item IN LISTS dependencies)
      # A static library's private dependencies come wrapped for its users.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(NOT TARGET "${item}")
        continue()  # a system library or linker flag, or a marker of the calling folder
      endif()
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
      get_target_property(imported ${item} IMPORTED)
      if(imported OR item IN_LIST written)
        continue()
      endif()
      list(APPEND written ${item})
      string(APPEND text "link ${target} ${item}\n")
    endforeach()
  endforeach()

  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    _jelly_link_graph_folder(${child} child_text)
    string(APPEND text "${child_text}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(jelly_write_link_graph file)
  _jelly_link_graph_folder(${PROJECT_SOURCE_DIR} text)
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
endfunction()
