# The DLLs and Qt plugins a cross-built Windows executable loads, copied beside
# the executables so that the build folder runs as it is, as an unpacked copy
# of the program would: Qt finds its plugins in the executable's folder.

set(prefix ${VANTOREL_WINDOWS_PREFIX})
set(runtime_files)
foreach(module Core Gui Widgets Network Sql Test)
  list(APPEND runtime_files ${prefix}/bin/Qt6${module}.dll)
endforeach()
list(APPEND runtime_files
  ${prefix}/bin/libcrypto-3-x64.dll ${prefix}/bin/libssl-3-x64.dll ${prefix}/bin/libzstd.dll
  ${prefix}/bin/libarchive.dll ${prefix}/lib/mariadb/libmariadb.dll /usr/x86_64-w64-mingw32/lib/zlib1.dll)
# The compiler's own runtime.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND runtime_files ${found})
endforeach()
# The offscreen platform is for the tests, which draw every window without a screen.
set(runtime_plugins platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll sqldrivers/qsqlmysql.dll
  tls/qopensslbackend.dll tls/qschannelbackend.dll tls/qcertonlybackend.dll
  imageformats/qico.dll imageformats/qjpeg.dll imageformats/qgif.dll)

set(copies)
foreach(file IN LISTS runtime_files)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "The Windows toolchain lacks ${file}: run scripts/windows")
  endif()
  get_filename_component(name ${file} NAME)
  set(copy ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
  add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy} DEPENDS ${file})
  list(APPEND copies ${copy})
endforeach()
foreach(plugin IN LISTS runtime_plugins)
  set(file ${prefix}/plugins/${plugin})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "The Windows toolchain lacks the Qt plugin ${plugin}: run scripts/windows")
  endif()
  set(copy ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${plugin})
  add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy} DEPENDS ${file})
  list(APPEND copies ${copy})
endforeach()
# Qt's own words in Korean ("확인", "연결이 거부됨"): the same files as Debian's Qt
# reads, from its qt6-translations-l10n package.
foreach(translation qtbase_ko.qm)
  set(file /usr/share/qt6/translations/${translation})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "Qt's Korean translation is missing: ${file} (qt6-translations-l10n)")
  endif()
  set(copy ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations/${translation})
  add_custom_command(OUTPUT ${copy} COMMAND ${CMAKE_COMMAND} -E copy ${file} ${copy} DEPENDS ${file})
  list(APPEND copies ${copy})
endforeach()
add_custom_target(windows_runtime ALL DEPENDS ${copies})
