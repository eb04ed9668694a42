# The player links into ZLTAPP only.
add_library(minimod STATIC
  ${CMAKE_CURRENT_LIST_DIR}/music/minimod.cpp
  ${CMAKE_CURRENT_LIST_DIR}/music/minimod_mixer.cpp)
target_link_libraries(minimod PUBLIC platform PRIVATE PkgConfig::OPENMPT PkgConfig::SDL2 Threads::Threads)
zolta_warnings(minimod)
