# The terminal backend: drawing, keyboard decoding (libtermkey) and the backend itself.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/terminal/terminal_backend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/terminal_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal/terminal_output.cpp
)
target_link_libraries(platform PRIVATE PkgConfig::TERMKEY)
