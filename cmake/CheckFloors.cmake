# The floor check run again on a listing of links (the library_floors test plants an upward link in it):
#   cmake -DLINKS=<file> [-DPLANT=<library|library>] -P CheckFloors.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/LibraryFloors.cmake)
file(READ ${LINKS} links)
if(PLANT)
  string(APPEND links "${PLANT}\n")
endif()
vorn_floor_faults("${links}" faults)
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "a library links one on its own floor or above:\n  ${text}")
endif()
message(STATUS "every link runs down a floor")
