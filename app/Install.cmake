# cmake --install: included by the top-level CMakeLists.txt once every library target exists.
#
# The launcher, the program and every shared library of ours it loads (and the OpenCV module it
# opens itself) in one folder; the media picker's bundle beside its library; a relative link in
# bin/; the resources (with the emoji font and the person model the build copied) under share/;
# the desktop entry and the icon where the desktop looks for them.
function(tintora_collect_shared_libraries target out)
  set(found ${${out}})
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS links interface)
    # A static library's private links reach its users as $<LINK_ONLY:name>.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(TARGET ${lib} AND NOT lib IN_LIST found)
      get_target_property(type ${lib} TYPE)
      if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "STATIC_LIBRARY")
        list(APPEND found ${lib})
        tintora_collect_shared_libraries(${lib} found)
      endif()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
set(TINTORA_APP_LIBRARIES "")
tintora_collect_shared_libraries(NewTintoraApp TINTORA_APP_LIBRARIES)
set(TINTORA_APP_SHARED_LIBRARIES platform_ml_opencv)
foreach(lib ${TINTORA_APP_LIBRARIES})
  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    list(APPEND TINTORA_APP_SHARED_LIBRARIES ${lib})
  endif()
endforeach()
install(TARGETS NewTintora NewTintoraApp ${TINTORA_APP_SHARED_LIBRARIES}
        RUNTIME DESTINATION ${TINTORA_INSTALL_PROGRAM_DIR}
        LIBRARY DESTINATION ${TINTORA_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/VRNMediaPicker DESTINATION ${TINTORA_INSTALL_PROGRAM_DIR})
file(RELATIVE_PATH TINTORA_BIN_TO_PROGRAM "/${CMAKE_INSTALL_BINDIR}" "/${TINTORA_INSTALL_PROGRAM_DIR}/NewTintora")
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK \"${TINTORA_BIN_TO_PROGRAM}\" \"\${bin}/NewTintora\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/NewTintora -> ${TINTORA_BIN_TO_PROGRAM}\")")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/ DESTINATION ${TINTORA_INSTALL_RESOURCES_DIR}
        PATTERN desktop EXCLUDE)
if(EXISTS "${CMAKE_BINARY_DIR}/resources")
  install(DIRECTORY ${CMAKE_BINARY_DIR}/resources/ DESTINATION ${TINTORA_INSTALL_RESOURCES_DIR})
endif()
# The window's own icon is read from the resources.
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/icons/hicolor/64x64/apps/com.newtintora.app.png
        DESTINATION ${TINTORA_INSTALL_RESOURCES_DIR}/desktop/icons/hicolor/64x64/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/com.newtintora.app.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/desktop/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
