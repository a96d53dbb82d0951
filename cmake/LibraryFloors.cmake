# The order of the libraries, written down once: floor by floor from the bottom up, each floor a list. A library
# links only libraries on floors below its own; a library that links one on its own floor or above, or one made
# by vorn_library with no floor here, stops the configuration (vorn_check_floors). A new library is placed here.
set(VORN_FLOORS
  "vorn_value"
  "vorn_files vorn_ui vorn_grid vorn_chart"
  "vorn_db"
  "vorn_formats vorn_setup vorn_ui_gui vorn_chart_gui"
  "vorn_studydb vorn_util vorn_grid_gui"
  "vorn_compinputs vorn_dictionary vorn_util_gui vorn_setup_gui"
  "vorn_kernel vorn_dictionary_gui"
  "vorn_results vorn_study vorn_calculators vorn_lifetable vorn_demography"
  "vorn_reports vorn_charts vorn_exchange vorn_results_gui vorn_study_gui vorn_calculators_gui vorn_lifetable_gui vorn_studygen"
  "vorn_workbench vorn_reports_gui vorn_charts_gui"
  "vorn_workbench_gui vorn_demography_gui"
  "vorn_app")

# Sets out_var to the floor of lib (from 0), or -1 when it has none.
function(vorn_floor_of lib out_var)
  set(floor 0)
  foreach(names IN LISTS VORN_FLOORS)
    string(REPLACE " " ";" names "${names}")
    if(lib IN_LIST names)
      set(${out_var} ${floor} PARENT_SCOPE)
      return()
    endif()
    math(EXPR floor "${floor} + 1")
  endforeach()
  set(${out_var} -1 PARENT_SCOPE)
endfunction()

# Reads links, one "library|library it links" a line (a library alone on its line links nothing of ours), and
# sets out_var to a line for each link that does not run down a floor and each library without a floor.
function(vorn_floor_faults links out_var)
  string(REPLACE "\n" ";" lines "${links}")
  set(faults)
  foreach(entry IN LISTS lines)
    if(entry STREQUAL "")
      continue()
    endif()
    string(REPLACE "|" ";" pair "${entry}")
    list(GET pair 0 lib)
    vorn_floor_of(${lib} floor)
    if(floor EQUAL -1)
      list(APPEND faults "${lib} has no floor in cmake/LibraryFloors.cmake")
      continue()
    endif()
    list(LENGTH pair n)
    if(n LESS 2)
      continue()
    endif()
    list(GET pair 1 dep)
    vorn_floor_of(${dep} depFloor)
    if(depFloor EQUAL -1)
      list(APPEND faults "${dep} (linked by ${lib}) has no floor in cmake/LibraryFloors.cmake")
    elseif(NOT depFloor LESS floor)
      list(APPEND faults "${lib} (floor ${floor}) links ${dep} (floor ${depFloor}), which is not below it")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES faults)
  set(${out_var} "${faults}" PARENT_SCOPE)
endfunction()
