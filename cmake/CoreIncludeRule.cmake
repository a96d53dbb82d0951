# The Qt modules a core library must not include from, by module path or by the module's own header name.
set(VORN_GUI_QT_MODULES QtWidgets QtGui QtPrintSupport QtMultimedia QtMultimediaWidgets QtCharts QtTest)

# Sets out_var to the include lines of path that name a gui-only Qt module ("" when none).
function(vorn_gui_includes_in path out_var)
  list(JOIN VORN_GUI_QT_MODULES "|" modules)
  set(rule "^[ \t]*#[ \t]*include[ \t]*[<\"](${modules})(/|>|\")")
  file(STRINGS ${path} lines REGEX "${rule}")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()

# The message-box codes (buttons, icons, default buttons, results), by their names in the header that defines
# them: a header that brings it (Prompter.h, UiServices.h) brings the codes too.
set(VORN_MSGBOX_CODES_HEADER ${CMAKE_CURRENT_LIST_DIR}/../src/platform/ui/MsgBoxCodes.h)
file(STRINGS ${VORN_MSGBOX_CODES_HEADER} VORN_MSGBOX_CODES REGEX "^constexpr int vb[A-Za-z0-9_]+ =")
list(TRANSFORM VORN_MSGBOX_CODES REPLACE "^constexpr int (vb[A-Za-z0-9_]+) =.*$" "\\1")
if(NOT VORN_MSGBOX_CODES)
  message(FATAL_ERROR "no message-box codes found in ${VORN_MSGBOX_CODES_HEADER}: the box scan would be blind")
endif()

# Core code shows no box: it returns its notices and asks through ui::Questions, and only the ui library's
# prompter knows a box and its button codes. Sets out_var to the lines of path that call the prompter, a box or an
# input box, include the message-box codes or name one of them ("" when none). vorn_ui itself, the prompter's
# home, is not asked.
function(vorn_boxes_in path out_var)
  list(JOIN VORN_MSGBOX_CODES "|" codes)
  # The prompter called or reached through the services (uiServices().prompter->...), or any of its boxes or
  # dialogs asked by name.
  set(rule "(^|[^A-Za-z0-9_])(prompter[ \t]*(\\(|->)|(msgBox|inputBox|getOpenFileName|getSaveFileName)[ \t]*\\(|(${codes})([^A-Za-z0-9_]|$))|^[ \t]*#[ \t]*include[ \t]*\"platform/ui/MsgBoxCodes\\.h\"")
  file(STRINGS ${path} lines REGEX "${rule}")
  set(kept)
  foreach(line IN LISTS lines)
    # A comment may name the prompter.
    if(NOT line MATCHES "^[ \t]*//")
      list(APPEND kept "${line}")
    endif()
  endforeach()
  set(${out_var} "${kept}" PARENT_SCOPE)
endfunction()

# Appends to out_var ("library: path: line") the lines of a core library's source that show a box; the ui library,
# the prompter's home, shows none by definition.
function(vorn_box_findings lib path out_var)
  set(found ${${out_var}})
  if(NOT lib STREQUAL "vorn_ui")
    vorn_boxes_in(${path} lines)
    foreach(line IN LISTS lines)
      list(APPEND found "${lib}: ${path}: ${line}")
    endforeach()
  endif()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# Reads a dependency listing in the layout of `ninja -t deps`: for each object a line "object: #deps N, ..."
# (or "object: deps not found"), then every file its compilation read, indented, one a line. Sets out_var to
# "object: header" for every header of a gui-only Qt module an object read, however deep in the includes, and
# out_missing to the objects the listing has no dependencies of.
function(vorn_gui_headers_in_deps listing out_var out_missing)
  list(JOIN VORN_GUI_QT_MODULES "|" modules)
  # One pass over the text: every object's own line and every input line that lies in a gui module's folder.
  string(REGEX MATCHALL "(^|\n)[^ \t\n][^\n]*|\n[ \t]+[^\n]*/(${modules})/[^\n]*" hits "${listing}")
  set(bad)
  set(missing)
  set(object)
  foreach(hit IN LISTS hits)
    string(STRIP "${hit}" hit)
    if(hit MATCHES "^([^ \t]+):[ \t]*(.*)$")
      set(object "${CMAKE_MATCH_1}")
      if(CMAKE_MATCH_2 MATCHES "not found")
        list(APPEND missing "${object}")
      endif()
    else()
      list(APPEND bad "${object}: ${hit}")
    endif()
  endforeach()
  set(${out_var} "${bad}" PARENT_SCOPE)
  set(${out_missing} "${missing}" PARENT_SCOPE)
endfunction()

# A make-style dependency file ("object: input input \" lines) in the layout vorn_gui_headers_in_deps reads.
function(vorn_depfile_as_listing path out_var)
  file(READ ${path} text)
  string(REGEX REPLACE "\\\\\n" " " text "${text}")
  string(REGEX MATCH "^[^:]+" object "${text}")
  string(REGEX REPLACE "^[^:]+:" "" inputs "${text}")
  string(STRIP "${inputs}" inputs)
  string(REGEX REPLACE "[ \t\n]+" "\n    " inputs "${inputs}")
  string(STRIP "${object}" object)
  set(${out_var} "${object}: #deps\n    ${inputs}\n" PARENT_SCOPE)
endfunction()
