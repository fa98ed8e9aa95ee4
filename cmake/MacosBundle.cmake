# The macOS application bundle. Everything a bundle names is set here, once:
#
#   Tovana.app/Contents/
#     Info.plist                          from cmake/Info.plist.in
#     MacOS/Tovana                        the window program
#     Frameworks/App.framework            the App library (every subsystem + the QML module)
#     Frameworks/libcore.dylib            the core library, built from core/ (universal)
#     Resources/Burrow/arm64/burrow       the TUN helper, one build per architecture,
#     Resources/Burrow/x64/burrow         built from core/cmd/burrow
#
# The program finds the core at MacOS/../Frameworks/libcore.dylib and the TUN
# helper at Contents/Resources/Burrow/<arm64|x64>/burrow (the architecture that
# `uname -m` names). docs/macos.md tells how a bundle is built and signed.
#
# Only included on Apple platforms: no Linux build step reads this file.

# The identity (TOVANA_BUNDLE_IDENTIFIER, PROJECT_VERSION, TOVANA_BUILD_NUMBER,
# CMAKE_OSX_DEPLOYMENT_TARGET) is set at the top of the project's CMakeLists.txt.
set(TOVANA_MACOS_LIBCORE "" CACHE FILEPATH "Another core library to bundle as Frameworks/libcore.dylib (default: the one core/ builds)")
set(TOVANA_MACOS_BURROW_DIR "" CACHE PATH "Another folder holding arm64/burrow and x64/burrow to bundle (default: the ones core/ builds)")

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

  # The TUN helper, both architectures whatever the bundle's own are (the
  # client runs the one `uname -m` names): pure Go (no cgo), built from
  # core/cmd/burrow one after the other, after the Go builds of core/,
  # unless another folder of builds is named.
  set(_burrow_dir "${TOVANA_MACOS_BURROW_DIR}")
  if(_burrow_dir)
    foreach(_arch arm64 x64)
      if(NOT EXISTS "${_burrow_dir}/${_arch}/burrow")
        message(FATAL_ERROR "${_burrow_dir}/${_arch}/burrow is missing")
      endif()
    endforeach()
  else()
    set(_burrow_dir "${CMAKE_BINARY_DIR}/burrow")
    set(_core "${PROJECT_SOURCE_DIR}/core")
    file(GLOB_RECURSE _core_go_sources CONFIGURE_DEPENDS "${_core}/*.go")
    set(_burrows)
    foreach(_arch arm64 x64)
      if(_arch STREQUAL "arm64")
        set(_goarch arm64)
      else()
        set(_goarch amd64)
      endif()
      set(_burrow "${_burrow_dir}/${_arch}/burrow")
      add_custom_command(
        OUTPUT "${_burrow}"
        COMMAND "${CMAKE_COMMAND}" -E env CGO_ENABLED=0 GOOS=darwin GOARCH=${_goarch}
                "GOFLAGS=-mod=readonly -buildvcs=false" GOTOOLCHAIN=local
                "${TOVANA_GO}" build -trimpath "-ldflags=-s -w" -o "${_burrow}" ./cmd/burrow
        WORKING_DIRECTORY "${_core}"
        DEPENDS ${_core_go_sources} "${_core}/go.mod" "${_core}/go.sum" ${_burrows}
        COMMENT "Building burrow for macOS ${_arch} (Go)"
        VERBATIM)
      list(APPEND _burrows "${_burrow}")
    endforeach()
    add_custom_target(burrow-macos DEPENDS ${_burrows})
    # core/'s own Go builds (library, tovana-peer, burrow) come first.
    add_dependencies(burrow-macos burrow)
    add_dependencies(${program} burrow-macos)
  endif()
  foreach(_arch arm64 x64)
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${_contents}/Resources/Burrow/${_arch}"
      COMMAND "${CMAKE_COMMAND}" -E copy "${_burrow_dir}/${_arch}/burrow"
              "${_contents}/Resources/Burrow/${_arch}/burrow"
      VERBATIM)
  endforeach()
endfunction()
