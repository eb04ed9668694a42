# The player links into ZLTAPP only.
add_library(minimod STATIC ${CMAKE_CURRENT_LIST_DIR}/minimod.cpp)
target_link_libraries(minimod PUBLIC platform)
zolta_warnings(minimod)
