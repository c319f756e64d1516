target_sources(kvplatform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/profile.cpp)
