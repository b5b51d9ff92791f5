# Most of a build's time goes into parsing the same Qt (and GoogleTest) headers
# for every file. Each family of targets precompiles them once: the core, the
# windows, and the tests, which share one precompiled header between them.

set(VANTOREL_CORE_HEADERS
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
  <QString> <QStringList> <QTimer> <algorithm> <functional> <memory> <optional> <vector>)
set(VANTOREL_UI_HEADERS ${VANTOREL_CORE_HEADERS}
  <QApplication> <QLabel> <QLineEdit> <QPushButton> <QWidget>)
set(VANTOREL_TEST_HEADERS ${VANTOREL_UI_HEADERS}
  <gtest/gtest.h> <QTemporaryDir> <QTest>)

# vantorel_precompile(<target> CORE|UI|TEST [REUSE_FROM <target>])
function(vantorel_precompile target kind)
  if(NOT VANTOREL_PCH)
    return()
  endif()
  cmake_parse_arguments(P "" "REUSE_FROM" "" ${ARGN})
  if(P_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${P_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${VANTOREL_${kind}_HEADERS})
  endif()
endfunction()
