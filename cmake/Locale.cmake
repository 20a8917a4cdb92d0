# Language files are kept in the tree as UTF-8 fragments, one per subsystem
# (data/Locale/<lang>/<unit>.txt, lines "English text=translation"), so that
# units add their texts without touching each other's lines. The build joins
# them under the section [<lang>] into Locale/<lang>.lng in Windows-1251, the
# form the program reads and ships.
function(tarvel_language lang)
  set(dir ${CMAKE_SOURCE_DIR}/data/Locale/${lang})
  file(GLOB fragments CONFIGURE_DEPENDS ${dir}/*.txt)
  list(SORT fragments)
  set(out ${TARVEL_DATA_DIR}/Locale/${lang}.lng)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DLANG=${lang} -DOUT=${out} "-DFRAGMENTS=${fragments}"
            -P ${CMAKE_SOURCE_DIR}/cmake/JoinLanguage.cmake
    DEPENDS ${fragments} ${CMAKE_SOURCE_DIR}/cmake/JoinLanguage.cmake
    COMMENT "Language file ${lang}.lng"
    VERBATIM)
  add_custom_target(locale_${lang} ALL DEPENDS ${out})
endfunction()
