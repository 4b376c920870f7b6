# The Windows program's resources (res/zov-oziror.rc) as an object library the program links: the
# icon, made at build time from res/icons with icotool (Debian's icoutils), the version and the
# manifest.
enable_language(RC)
find_program(ZOV_ICOTOOL icotool REQUIRED)

set(zov_res_dir ${CMAKE_BINARY_DIR}/res)
# Every size a Windows desktop draws the icon at; 256 px kept as PNG, as Windows stores it.
set(zov_ico_pngs)
foreach(size IN ITEMS 16 24 32 48 64 128)
  list(APPEND zov_ico_pngs ${PROJECT_SOURCE_DIR}/res/icons/zov-oziror-${size}.png)
endforeach()
set(zov_ico_png256 ${PROJECT_SOURCE_DIR}/res/icons/zov-oziror-256.png)
add_custom_command(
  OUTPUT ${zov_res_dir}/zov-oziror.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zov_res_dir}
  COMMAND ${ZOV_ICOTOOL} --create --output=${zov_res_dir}/zov-oziror.ico ${zov_ico_pngs} --raw=${zov_ico_png256}
  DEPENDS ${zov_ico_pngs} ${zov_ico_png256} VERBATIM)
file(CONFIGURE OUTPUT ${zov_res_dir}/zov-version.h CONTENT [[
#define ZOV_VERSION_MAJOR @PROJECT_VERSION_MAJOR@
#define ZOV_VERSION_MINOR @PROJECT_VERSION_MINOR@
#define ZOV_VERSION "@PROJECT_VERSION@"
#define ZOV_DESCRIPTION "@PROJECT_DESCRIPTION@"
]])

add_library(zov_resources OBJECT res/zov-oziror.rc)
target_include_directories(zov_resources PRIVATE ${zov_res_dir} ${PROJECT_SOURCE_DIR}/res)
set_source_files_properties(res/zov-oziror.rc PROPERTIES OBJECT_DEPENDS
  "${zov_res_dir}/zov-oziror.ico;${zov_res_dir}/zov-version.h;${PROJECT_SOURCE_DIR}/res/zov-oziror.manifest")
