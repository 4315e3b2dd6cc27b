# Imported targets for the Debian packages tavrik links against, named tavrik::dep::<name>.
# A target is made only when its package is found, so a library that needs a missing
# package fails at its own link line with a clear name.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# Some packages' flags (RE2's) add -pthread, which defines _REENTRANT; a precompiled header is
# used only where the same macros are defined, so every file gets it.
add_compile_options(-pthread)
add_link_options(-pthread)

function(tavrik_pkg name)
  pkg_check_modules(TAVRIK_PKG_${name} QUIET IMPORTED_TARGET GLOBAL ${ARGN})
  if(TAVRIK_PKG_${name}_FOUND)
    add_library(tavrik::dep::${name} ALIAS PkgConfig::TAVRIK_PKG_${name})
  endif()
endfunction()

tavrik_pkg(icu icu-uc icu-i18n)
tavrik_pkg(sodium libsodium)
tavrik_pkg(argon2 libargon2)
tavrik_pkg(re2 re2)
tavrik_pkg(yaml_cpp yaml-cpp)
tavrik_pkg(yaml yaml-0.1)
tavrik_pkg(curl libcurl)
tavrik_pkg(ssl openssl)
tavrik_pkg(spdlog spdlog)
tavrik_pkg(fmt fmt)
tavrik_pkg(zlib zlib)
tavrik_pkg(zip libzip)
tavrik_pkg(x11 x11)
tavrik_pkg(freetype freetype2)
tavrik_pkg(harfbuzz harfbuzz)
tavrik_pkg(hunspell hunspell)
tavrik_pkg(tree_sitter tree-sitter)
tavrik_pkg(gumbo gumbo)
tavrik_pkg(rsvg librsvg-2.0)
tavrik_pkg(expat expat)
tavrik_pkg(fontconfig fontconfig)
tavrik_pkg(gio gio-2.0)
tavrik_pkg(webp libwebp)
tavrik_pkg(webpdemux libwebpdemux)
tavrik_pkg(webpmux libwebpmux)
tavrik_pkg(png libpng)
tavrik_pkg(jpeg libjpeg)
tavrik_pkg(avif libavif)
tavrik_pkg(dav1d dav1d)
tavrik_pkg(poppler_cpp poppler-cpp)
tavrik_pkg(secret libsecret-1)
tavrik_pkg(sdl2 sdl2)
tavrik_pkg(sndfile sndfile)

find_package(nlohmann_json 3 QUIET)
if(nlohmann_json_FOUND)
  add_library(tavrik::dep::json ALIAS nlohmann_json::nlohmann_json)
endif()

find_library(TAVRIK_ZOPFLI_LIB zopfli)
if(TAVRIK_ZOPFLI_LIB)
  add_library(tavrik_dep_zopfli INTERFACE)
  target_link_libraries(tavrik_dep_zopfli INTERFACE ${TAVRIK_ZOPFLI_LIB})
  add_library(tavrik::dep::zopfli ALIAS tavrik_dep_zopfli)
endif()

# Dear ImGui from third_party/imgui: one static library with 32-bit characters, the FreeType
# loader, the std::string helpers and the SDL2 and OpenGL 3 back ends.
find_package(OpenGL REQUIRED)
if(TARGET tavrik::dep::freetype AND TARGET tavrik::dep::sdl2)
  set(TAVRIK_IMGUI_DIR ${CMAKE_SOURCE_DIR}/third_party/imgui)
  add_library(tavrik_imgui STATIC
    ${TAVRIK_IMGUI_DIR}/imgui.cpp ${TAVRIK_IMGUI_DIR}/imgui_draw.cpp ${TAVRIK_IMGUI_DIR}/imgui_tables.cpp
    ${TAVRIK_IMGUI_DIR}/imgui_widgets.cpp ${TAVRIK_IMGUI_DIR}/misc/freetype/imgui_freetype.cpp
    ${TAVRIK_IMGUI_DIR}/misc/cpp/imgui_stdlib.cpp ${TAVRIK_IMGUI_DIR}/backends/imgui_impl_sdl2.cpp
    ${TAVRIK_IMGUI_DIR}/backends/imgui_impl_opengl3.cpp)
  target_include_directories(tavrik_imgui SYSTEM PUBLIC ${TAVRIK_IMGUI_DIR} ${TAVRIK_IMGUI_DIR}/misc/freetype
    ${TAVRIK_IMGUI_DIR}/misc/cpp ${CMAKE_SOURCE_DIR}/cmake/imgui)
  target_compile_definitions(tavrik_imgui PUBLIC IMGUI_USE_WCHAR32 IMGUI_ENABLE_FREETYPE IMGUI_DISABLE_DEMO_WINDOWS
    IMGUI_DEFINE_MATH_OPERATORS "IMGUI_USER_CONFIG=\"tavrik_imconfig.h\"")
  target_compile_options(tavrik_imgui PRIVATE -w)
  set_target_properties(tavrik_imgui PROPERTIES UNITY_BUILD OFF POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(tavrik_imgui PUBLIC tavrik::dep::freetype tavrik::dep::sdl2 OpenGL::GL ${CMAKE_DL_LIBS})
  add_library(tavrik::dep::imgui ALIAS tavrik_imgui)
endif()
