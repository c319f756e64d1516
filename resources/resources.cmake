# The module's resources, compiled into the library under ":/kvmodule". The bitmaps and the
# cursor are drawn by tools/draw_resources.py.
qt_add_resources(kvmodule kvmodule_resources
  PREFIX /kvmodule
  BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES
    ${CMAKE_CURRENT_LIST_DIR}/bitmaps/10002.bmp
    ${CMAKE_CURRENT_LIST_DIR}/bitmaps/10003.bmp
    ${CMAKE_CURRENT_LIST_DIR}/bitmaps/10004.bmp
    ${CMAKE_CURRENT_LIST_DIR}/bitmaps/10005.bmp
    ${CMAKE_CURRENT_LIST_DIR}/bitmaps/10006.bmp
    ${CMAKE_CURRENT_LIST_DIR}/bitmaps/10008.bmp
    ${CMAKE_CURRENT_LIST_DIR}/bitmaps/10009.bmp
    ${CMAKE_CURRENT_LIST_DIR}/bitmaps/10010.bmp
    ${CMAKE_CURRENT_LIST_DIR}/cursors/10007.cur
    ${CMAKE_CURRENT_LIST_DIR}/dialogs/10000.json
    ${CMAKE_CURRENT_LIST_DIR}/dialogs/10001.json
)
