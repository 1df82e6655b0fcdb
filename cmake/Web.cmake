# The browser build's libraries, under the names the native build finds: SDL2, Bullet, SQLite,
# Recast/Detour and GoogleTest come from scripts/web-libs' cache (WY_WEB_LIBS names its "dirs" file);
# the header-only ones are the machine's own headers, staged one folder each so no other system
# header reaches emcc.
if(NOT WY_WEB_LIBS OR NOT EXISTS ${WY_WEB_LIBS})
  message(FATAL_ERROR "WY_WEB_LIBS must name the dirs file written by scripts/web-libs")
endif()
file(STRINGS ${WY_WEB_LIBS} wy_web_dirs)
foreach(line ${wy_web_dirs})
  string(REGEX MATCH "^([a-z0-9]+)=(.*)$" _ ${line})
  set(WY_WEB_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
endforeach()

# The browser toolchain's library keeps the coroutine names in std::experimental (Coroutine.h maps
# them into std); its compiler warns at every co_await that this will go.
add_compile_options(-Wno-deprecated-experimental-coroutine)

set(wy_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${wy_headers})
foreach(dir glm nlohmann CLI stb)
  file(CREATE_LINK /usr/include/${dir} ${wy_headers}/${dir} SYMBOLIC)
endforeach()

function(wy_web_interface name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  cmake_parse_arguments(arg "" "" "INCLUDE;LINK;DEFINE;OPTIONS" ${ARGN})
  if(arg_INCLUDE)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDE}"
                                             INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${arg_INCLUDE}")
  endif()
  if(arg_LINK)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${arg_LINK}")
  endif()
  if(arg_DEFINE)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINE}")
  endif()
  if(arg_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_OPTIONS "${arg_OPTIONS}")
  endif()
endfunction()

wy_web_interface(glm::glm INCLUDE ${wy_headers})
wy_web_interface(nlohmann_json::nlohmann_json INCLUDE ${wy_headers})
wy_web_interface(CLI11::CLI11 INCLUDE ${wy_headers})
wy_web_interface(PkgConfig::STB INCLUDE ${wy_headers}/stb)
wy_web_interface(Threads::Threads)
wy_web_interface(SQLite::SQLite3 INCLUDE ${WY_WEB_sqlite}/include LINK ${WY_WEB_sqlite}/lib/libsqlite3.a)
wy_web_interface(SDL2::SDL2 INCLUDE ${WY_WEB_sdl2}/include/SDL2 LINK ${WY_WEB_sdl2}/lib/libSDL2.a)
add_library(wy_bullet INTERFACE)
target_include_directories(wy_bullet SYSTEM INTERFACE ${WY_WEB_bullet}/include/bullet)
target_link_libraries(wy_bullet INTERFACE ${WY_WEB_bullet}/lib/libBulletDynamics.a
                      ${WY_WEB_bullet}/lib/libBulletCollision.a ${WY_WEB_bullet}/lib/libLinearMath.a)
add_library(wy_recast INTERFACE)
target_include_directories(wy_recast SYSTEM INTERFACE ${WY_WEB_recast}/include/recastnavigation)
target_link_libraries(wy_recast INTERFACE ${WY_WEB_recast}/lib/libDetour.a ${WY_WEB_recast}/lib/libRecast.a)
set(GLESV2_LIBRARY "")
wy_web_interface(GTest::gtest INCLUDE ${WY_WEB_gtest}/include LINK ${WY_WEB_gtest}/lib/libgtest.a)
wy_web_interface(GTest::gmock INCLUDE ${WY_WEB_gtest}/include LINK ${WY_WEB_gtest}/lib/libgmock.a)
wy_web_interface(GTest::gtest_main LINK ${WY_WEB_gtest}/lib/libgtest_main.a)

# No threads, so any static host can serve the page. The frame's speed comes from these choices, each
# measured against the native frame (docs/design.md): wasm's own exception instructions (emcc's
# JavaScript kind wraps every call that may throw past a destructor in a call out to JavaScript, and
# GoogleTest is built to match), SIMD and -O3.
option(WY_WEB_SIMD "Let the browser build's compiler use wasm SIMD" ON)
option(WY_WEB_LTO "Link-time optimisation across the browser build's own code" OFF)
set(WY_WEB_OPT -O3 CACHE STRING "The browser build's optimisation level in Release")
set(CMAKE_CXX_FLAGS_RELEASE "${WY_WEB_OPT} -DNDEBUG")
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2)
if(WY_WEB_SIMD)
  add_compile_options(-msimd128)
  add_link_options(-msimd128)
endif()
if(WY_WEB_LTO)
  add_compile_options(-flto)
  add_link_options(-flto)
endif()
# SDL2 built from its own source calls two library functions only emcc's SDL port would add; a
# response file keeps CMake from doubling their "$".
file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.rsp
     "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]\n")
add_link_options(@${CMAKE_BINARY_DIR}/web-library-funcs.rsp)
set(WY_BUILD_BENCH OFF CACHE BOOL "" FORCE)
# emcc's generated code predates node's own fetch.
set(WY_NODE node --no-experimental-fetch)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WY_NODE})

# A test program runs whole under node, reading the source tree's fixtures straight from the disk.
function(wy_web_test name label)
  target_link_options(${name} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS ${label})
endfunction()

# The page: the game, its content and the renderer's font preloaded, in the page's own shell.
function(wy_web_page)
  add_executable(wreckyard_page app/main.cpp)
  target_link_libraries(wreckyard_page PRIVATE wy_app wy_game wy_platform)
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  set(shell ${CMAKE_SOURCE_DIR}/web/shell.html)
  set(pre ${CMAKE_SOURCE_DIR}/web/page.js)
  target_link_options(wreckyard_page PRIVATE
    -lidbfs.js "SHELL:--shell-file ${shell}" "SHELL:--pre-js ${pre}" -sMINIFY_HTML=0
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content" "SHELL:--preload-file ${font}@${font}"
    -sEXPORTED_RUNTIME_METHODS=[FS,ccall,cwrap,callMain] -sEXPORTED_FUNCTIONS=[_main,_malloc,_free]
    -sENVIRONMENT=web)
  set_target_properties(wreckyard_page PROPERTIES OUTPUT_NAME index SUFFIX .html
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site LINK_DEPENDS "${shell};${pre}")
endfunction()

# emcc's JavaScript passes find Debian's acorn only through NODE_PATH, whoever runs the build.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")
