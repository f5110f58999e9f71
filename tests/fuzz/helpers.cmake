# Test helpers the fuzz targets build their seeds and sessions with (beside tests/fixtures/),
# for the test program that replays the targets and for the fuzz build.
set(ZOR_FUZZ_HELPERS
  ${CMAKE_CURRENT_LIST_DIR}/../ResourcesManager/ArchiveFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../GameSource/GameLogic/Game/GameTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../GameSource/GameLogic/Game/GameRecordsFixtures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../GameSource/GameLogic/Game/GameReceiveCases.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../GameSource/GameLogic/Game/GameInstanceCases.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../GameSource/GameLogic/Game/GameRelationCases.cpp)
