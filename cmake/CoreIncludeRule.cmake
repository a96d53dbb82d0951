# The Qt modules a core library must not include from, by module path or by the module's own header name.
set(VORN_GUI_QT_MODULES QtWidgets QtGui QtPrintSupport QtMultimedia QtMultimediaWidgets QtCharts QtTest)

# Sets out_var to the include lines of path that name a gui-only Qt module ("" when none).
function(vorn_gui_includes_in path out_var)
  list(JOIN VORN_GUI_QT_MODULES "|" modules)
  set(rule "^[ \t]*#[ \t]*include[ \t]*[<\"](${modules})(/|>|\")")
  file(STRINGS ${path} lines REGEX "${rule}")
  set(${out_var} "${lines}" PARENT_SCOPE)
endfunction()
