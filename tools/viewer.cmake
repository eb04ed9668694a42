# Tools of the viewer: the logo screen and the demo pack.
# logoscreen <file> draws viewer/screens/LogoScreen.bin; the target "logoscreen_update" redraws
# the committed copy.
add_executable(logoscreen ${CMAKE_CURRENT_LIST_DIR}/logoscreen.cpp)
zolta_warnings(logoscreen)
add_custom_target(logoscreen_update
  COMMAND logoscreen ${PROJECT_SOURCE_DIR}/viewer/screens/LogoScreen.bin
  COMMENT "Redrawing viewer/screens/LogoScreen.bin")
