# Run at install time (search/CMakeLists.txt): writes the D-Bus service file for the executable
# ZOV_SEARCH_EXECUTABLE into MADE from TEMPLATE.
#
# dbus-daemon reads Exec= in two steps: the key file's escapes (\\ for a backslash; any other
# backslash sequence it does not know makes it drop the whole file), then a split into words as a
# shell does. The path is therefore written in double quotes, with \ " $ ` escaped for the split and
# each of those escaping backslashes doubled for the key file: a prefix with spaces or quotes
# starts as it is.
if(ZOV_SEARCH_EXECUTABLE MATCHES "[\r\n]")
  message(FATAL_ERROR "A D-Bus service file cannot name a path with a line break: ${ZOV_SEARCH_EXECUTABLE}")
endif()
string(REPLACE "\\" "\\\\\\\\" quoted "${ZOV_SEARCH_EXECUTABLE}")
foreach(special "\"" "$" "`")
  string(REPLACE "${special}" "\\\\${special}" quoted "${quoted}")
endforeach()
set(ZOV_SEARCH_EXEC "\"${quoted}\"")
configure_file("${TEMPLATE}" "${MADE}" @ONLY)
