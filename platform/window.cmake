# The SDL2 window backend and the VGA text renderer it shares with tools/render_screen.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/window/window_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/window_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/window_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/window_render.cpp
)
# The hand-drawn 8x8 glyphs that the 80x50 font lacks.
zolta_embed(platform Font8x8Extra ${PROJECT_SOURCE_DIR}/tools/font8x8_extra.txt)
target_link_libraries(platform PUBLIC PkgConfig::SDL2 PkgConfig::PNG PkgConfig::ZLIB)
