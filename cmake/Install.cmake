# `cmake --install build --prefix DIR`: the program into DIR/bin, its data
# (language files, help pages, channel tables) into DIR/share/tarvel, where the
# program looks for them beside ../share/tarvel of its own folder, the desktop
# entry and the icon into the desktop's places. The layout is fixed: the
# program finds its data relative to itself.
install(TARGETS tarvel RUNTIME DESTINATION bin)
install(DIRECTORY ${TARVEL_DATA_DIR}/Locale/ DESTINATION share/tarvel/Locale
        FILES_MATCHING PATTERN "*.lng" PATTERN "Help*")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/TvSystems/ DESTINATION share/tarvel/TvSystems
        FILES_MATCHING PATTERN "*.ini")

# The icon, drawn at build time in the sizes of the hicolor theme.
set(TARVEL_ICON_SIZES 16 24 32 48 64 128 256)
set(icon_dir ${CMAKE_BINARY_DIR}/icons/hicolor)
add_executable(tarvel_draw_icon ${CMAKE_SOURCE_DIR}/data/desktop/DrawIcon.cpp)
target_link_libraries(tarvel_draw_icon PRIVATE Qt6::Gui)
set(icon_files)
foreach(s IN LISTS TARVEL_ICON_SIZES)
  list(APPEND icon_files ${icon_dir}/${s}x${s}/apps/tarvel.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND tarvel_draw_icon ${icon_dir} ${TARVEL_ICON_SIZES}
  DEPENDS tarvel_draw_icon
  COMMENT "Program icon"
  VERBATIM)
add_custom_target(tarvel_icon ALL DEPENDS ${icon_files})
foreach(s IN LISTS TARVEL_ICON_SIZES)
  install(FILES ${icon_dir}/${s}x${s}/apps/tarvel.png DESTINATION share/icons/hicolor/${s}x${s}/apps)
endforeach()

# The desktop entry names the installed program by its path, so it is written
# at install time, when the prefix given to `cmake --install` is known.
install(CODE "set(TEMPLATE \"${CMAKE_SOURCE_DIR}/data/desktop/tarvel.desktop.in\")
set(WORK \"${CMAKE_BINARY_DIR}/tarvel.desktop.install\")
include(\"${CMAKE_SOURCE_DIR}/cmake/DesktopEntry.cmake\")")
