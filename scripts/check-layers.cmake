# Fails when a file of a VantrelCore/ folder includes a folder that its layer may not use, or when a
cmake_minimum_required(VERSION 3.25)
# folder is not a layer at all, when a file of App/ includes a Qt Gui or Widgets header, or when a file
# of Platform/ includes App/ or a part of Views/ other than the widget library. Run as:
# cmake -P scripts/check-layers.cmake (from anywhere).
get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include(${root}/VantrelCore/Layers.cmake)

set(failures "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${root}/VantrelCore ${root}/VantrelCore/*)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY ${root}/VantrelCore/${folder})
    continue()
  endif()
  if(NOT folder IN_LIST VANTREL_LAYERS)
    list(APPEND failures "VantrelCore/${folder} is not a layer: add it to VantrelCore/Layers.cmake")
    continue()
  endif()
  vantrel_layer_closure(${folder} allowed)
  file(GLOB_RECURSE files ${root}/VantrelCore/${folder}/*.h ${root}/VantrelCore/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]VantrelCore/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^.*VantrelCore/([^/\">]+)/.*$" "\\1" used "${line}")
      if(NOT used IN_LIST allowed)
        file(RELATIVE_PATH shown ${root} ${file})
        list(APPEND failures "${shown} includes VantrelCore/${used}/, a layer ${folder} may not use")
      endif()
    endforeach()
    # The core never depends on the application's toolkit.
    file(STRINGS ${file} toolkit REGEX "^[ \t]*#[ \t]*include[ \t]*<Q")
    if(toolkit)
      file(RELATIVE_PATH shown ${root} ${file})
      list(APPEND failures "${shown} includes a Qt header")
    endif()
  endforeach()
endforeach()

# The application's model and stores (App/) use Qt Core only: no header of Qt Gui or Qt Widgets, by
# module path (<QtGui/...>, <QtWidgets>) or by class header (<QColor>, <QWidget>, <qimage.h>). The class
# headers are the files of those modules' include folders; the list below stands in when Qt is not
# installed where the script looks.
set(toolkit_modules QtGui QtWidgets)
set(toolkit_headers QAction QApplication QBrush QClipboard QColor QCursor QDesktopServices QFont QFontMetrics
    QGuiApplication QIcon QImage QKeyEvent QKeySequence QMouseEvent QPainter QPaintEvent QPalette QPen QPixmap
    QScreen QStandardItemModel QValidator QWidget QWindow)
file(GLOB qt_include_roots LIST_DIRECTORIES true /usr/include/qt6 /usr/include/*/qt6 /usr/lib/qt6/include)
foreach(qt_root IN LISTS qt_include_roots)
  foreach(module IN LISTS toolkit_modules)
    file(GLOB module_headers RELATIVE ${qt_root}/${module} ${qt_root}/${module}/*)
    list(APPEND toolkit_headers ${module_headers})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES toolkit_headers)
file(GLOB_RECURSE app_files ${root}/App/*.h ${root}/App/*.cpp)
foreach(file IN LISTS app_files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" included "${line}")
    string(REGEX MATCH "^([^/]+)" first "${included}")
    get_filename_component(name "${included}" NAME)
    if(first IN_LIST toolkit_modules OR (NOT included MATCHES "/" AND name IN_LIST toolkit_headers))
      file(RELATIVE_PATH shown ${root} ${file})
      list(APPEND failures "${shown} includes <${included}>, a Qt Gui or Widgets header (App/ uses Qt Core only)")
    endif()
  endforeach()
endforeach()

# The platform layer lies below the application: its Qt surfaces may use the views' palettes, icons and
# shared controls (vantrel_widgets), which link neither the application nor the platform, and nothing
# else of Views/ or App/.
file(GLOB_RECURSE platform_files ${root}/Platform/*.h ${root}/Platform/*.cpp)
foreach(file IN LISTS platform_files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](App|Views)/")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "[\"<]Views/(Theme|Icons|Controls)/")
      file(RELATIVE_PATH shown ${root} ${file})
      string(STRIP "${line}" line)
      list(APPEND failures "${shown}: ${line} (the platform uses only Views/Theme, Icons and Controls)")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " shown)
  message(FATAL_ERROR "Layer check failed:\n  ${shown}")
endif()
