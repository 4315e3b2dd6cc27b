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
tavrik_pkg(curl libcurl)
tavrik_pkg(spdlog spdlog)
tavrik_pkg(fmt fmt)
tavrik_pkg(zlib zlib)
tavrik_pkg(zip libzip)
tavrik_pkg(glfw glfw3)
tavrik_pkg(freetype freetype2)
tavrik_pkg(harfbuzz harfbuzz)
tavrik_pkg(hunspell hunspell)
tavrik_pkg(tree_sitter tree-sitter)
tavrik_pkg(gumbo gumbo)
tavrik_pkg(rsvg librsvg-2.0)
tavrik_pkg(fontconfig fontconfig)
tavrik_pkg(gio gio-2.0)
tavrik_pkg(webp libwebp)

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

# Debian's Dear ImGui: a static library with the GLFW, OpenGL3 and FreeType back ends.
find_library(TAVRIK_IMGUI_LIB imgui)
if(TAVRIK_IMGUI_LIB)
  find_package(OpenGL QUIET)
  add_library(tavrik_dep_imgui INTERFACE)
  target_include_directories(tavrik_dep_imgui INTERFACE /usr/include/imgui)
  target_link_libraries(tavrik_dep_imgui INTERFACE ${TAVRIK_IMGUI_LIB} tavrik::dep::freetype)
  add_library(tavrik::dep::imgui ALIAS tavrik_dep_imgui)
endif()
