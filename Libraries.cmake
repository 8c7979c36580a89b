# The libraries above the core, lowest first: each owns the folders it names (the files directly in
# them; a subfolder belongs to the library that names it) and may use only the libraries it names here,
# and what those use in turn; `core` is vantrel_core, the core's own layers (VantrelCore/Layers.cmake).
# The build gives each library the headers of its own folders alone, so an include of a library above
# fails to compile; scripts/check-layers.cmake checks every file against the same table.
set(VANTREL_LIBRARIES platform platform_x11 widgets platform_qt platform_x11_desktop app views entry)

# The desktop facade, the fake desktop, and the code over the facade (AXInspector, MacDriver): no toolkit.
set(VANTREL_LIBRARY_platform_FOLDERS Platform Platform/Fake)
set(VANTREL_LIBRARY_platform_USES core)
# The X11 backend of the facade and the desktop's services that need no GUI thread.
set(VANTREL_LIBRARY_platform_x11_FOLDERS Platform/X11)
set(VANTREL_LIBRARY_platform_x11_USES platform)
# Palettes, icons and shared controls: Qt Widgets alone, so the platform's surfaces may use them.
set(VANTREL_LIBRARY_widgets_FOLDERS Widgets/Theme Widgets/Icons Widgets/Controls)
set(VANTREL_LIBRARY_widgets_USES "")
# The GUI thread's services and the floating surfaces.
set(VANTREL_LIBRARY_platform_qt_FOLDERS Platform/Qt)
set(VANTREL_LIBRARY_platform_qt_USES platform widgets)
# The whole real desktop of an X11 session: the backend with the GUI thread's services.
set(VANTREL_LIBRARY_platform_x11_desktop_FOLDERS Platform/X11Desktop)
set(VANTREL_LIBRARY_platform_x11_desktop_USES platform_x11 platform_qt)
# The application's model and stores (Qt Core only).
set(VANTREL_LIBRARY_app_FOLDERS App)
set(VANTREL_LIBRARY_app_USES core)
# The editor, shell, home and settings views.
set(VANTREL_LIBRARY_views_FOLDERS Views/Editor Views/Shell Views/Home Views/Settings)
set(VANTREL_LIBRARY_views_USES widgets app)
# The program: start-up, menus, real services over the X11 desktop, main.
set(VANTREL_LIBRARY_entry_FOLDERS Entry)
set(VANTREL_LIBRARY_entry_USES views platform_x11_desktop)

# Sets OUT to the library that owns FOLDER (a path from the source root), or to "" when none does.
function(vantrel_library_of_folder folder out)
  set(owner "")
  if(folder MATCHES "^VantrelCore(/|$)")
    set(owner core)
  endif()
  foreach(library IN LISTS VANTREL_LIBRARIES)
    if(folder IN_LIST VANTREL_LIBRARY_${library}_FOLDERS)
      set(owner ${library})
    endif()
  endforeach()
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

# Gives the target vantrel_<library> its staged include folder and links the libraries it uses. Each of
# its folders is mirrored in the build tree file by file (a folder may hold another library's folders),
# so that "Platform/Desktop.h" is found there and "Platform/Qt/..." is not unless the library may use it.
function(vantrel_library library)
  set(target vantrel_${library})
  set(staged ${CMAKE_BINARY_DIR}/libraries/${library})
  vantrel_glob_literal(root ${CMAKE_SOURCE_DIR})
  foreach(folder IN LISTS VANTREL_LIBRARY_${library}_FOLDERS)
    file(MAKE_DIRECTORY ${staged}/${folder})
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES false ${root}/${folder}/*.h)
    foreach(entry IN LISTS entries)
      get_filename_component(name ${entry} NAME)
      file(CREATE_LINK ${entry} ${staged}/${folder}/${name} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${staged}>)
  set(used "")
  foreach(below IN LISTS VANTREL_LIBRARY_${library}_USES)
    list(APPEND used vantrel_${below})
  endforeach()
  target_link_libraries(${target} PUBLIC ${used})
endfunction()
