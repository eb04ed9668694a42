target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/backend/tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/backend/keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pc/machine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless/headless.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos/dosfile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pc/ending_report.cpp
)
