# The macOS application bundle. Everything a bundle names is set here, once:
#
#   Tovana.app/Contents/
#     Info.plist                          from cmake/Info.plist.in
#     MacOS/Tovana                        the window program
#     Frameworks/App.framework            the App library (every subsystem + the QML module)
#     Frameworks/libcore.dylib            the core library, built from core/ (universal)
#     Resources/Burrow/arm64/burrow       the TUN helper, one build per architecture,
#     Resources/Burrow/x64/burrow         built outside this project
#
# The program finds the core at MacOS/../Frameworks/libcore.dylib and the TUN
# helper at Contents/Resources/Burrow/<arm64|x64>/burrow (the architecture that
# `uname -m` names). docs/macos.md tells how a bundle is built and signed.
#
# Only included on Apple platforms: no Linux build step reads this file.

# The identity (TOVANA_BUNDLE_IDENTIFIER, PROJECT_VERSION, TOVANA_BUILD_NUMBER,
# CMAKE_OSX_DEPLOYMENT_TARGET) is set at the top of the project's CMakeLists.txt.
set(TOVANA_MACOS_LIBCORE "" CACHE FILEPATH "Another core library to bundle as Frameworks/libcore.dylib (default: the one core/ builds)")
set(TOVANA_MACOS_BURROW_DIR "" CACHE PATH "Folder holding arm64/burrow and x64/burrow")

# Makes `program` (the Tovana executable) the bundle and `library` (App) its framework.
function(tovana_macos_bundle program library)
  set_target_properties(${library} PROPERTIES
    FRAMEWORK TRUE
    FRAMEWORK_VERSION A
    MACOSX_FRAMEWORK_IDENTIFIER "${TOVANA_BUNDLE_IDENTIFIER}.app"
    MACOSX_FRAMEWORK_SHORT_VERSION_STRING "${PROJECT_VERSION}"
    MACOSX_FRAMEWORK_BUNDLE_VERSION "${TOVANA_BUILD_NUMBER}"
    INSTALL_NAME_DIR "@rpath")

  set_target_properties(${program} PROPERTIES
    MACOSX_BUNDLE TRUE
    OUTPUT_NAME "Tovana"
    MACOSX_BUNDLE_INFO_PLIST "${PROJECT_SOURCE_DIR}/cmake/Info.plist.in"
    MACOSX_BUNDLE_BUNDLE_NAME "Tovana"
    MACOSX_BUNDLE_GUI_IDENTIFIER "${TOVANA_BUNDLE_IDENTIFIER}"
    MACOSX_BUNDLE_SHORT_VERSION_STRING "${PROJECT_VERSION}"
    MACOSX_BUNDLE_BUNDLE_VERSION "${TOVANA_BUILD_NUMBER}"
    BUILD_RPATH "@executable_path/../Frameworks"
    INSTALL_RPATH "@executable_path/../Frameworks")

  set(_contents "$<TARGET_BUNDLE_CONTENT_DIR:${program}>")
  # The framework, next to the program inside the bundle.
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_contents}/Frameworks"
    COMMAND "${CMAKE_COMMAND}" -E copy_directory "$<TARGET_BUNDLE_DIR:${library}>"
            "${_contents}/Frameworks/$<TARGET_BUNDLE_DIR_NAME:${library}>"
    VERBATIM)

  # The core library core/ builds (every architecture of the bundle, joined
  # by lipo), unless another one is named.
  set(_libcore "${TOVANA_MACOS_LIBCORE}")
  if(NOT _libcore)
    set(_libcore "${TOVANA_LIBCORE_FILE}")
    add_dependencies(${program} core)
  endif()
  add_custom_command(TARGET ${program} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E copy "${_libcore}" "${_contents}/Frameworks/libcore.dylib"
    VERBATIM)

  if(TOVANA_MACOS_BURROW_DIR)
    foreach(_arch arm64 x64)
      if(NOT EXISTS "${TOVANA_MACOS_BURROW_DIR}/${_arch}/burrow")
        message(FATAL_ERROR "${TOVANA_MACOS_BURROW_DIR}/${_arch}/burrow is missing")
      endif()
      add_custom_command(TARGET ${program} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${_contents}/Resources/Burrow/${_arch}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${TOVANA_MACOS_BURROW_DIR}/${_arch}/burrow"
                "${_contents}/Resources/Burrow/${_arch}/burrow"
        VERBATIM)
    endforeach()
  else()
    message(WARNING "TOVANA_MACOS_BURROW_DIR is not set: the bundle has no TUN helper (TUN mode will fail)")
  endif()
endfunction()
