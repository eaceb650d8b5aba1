# Copies the scanner into the resource folder beside the executable, when it exists.
if(EXISTS "${SOURCE}")
  file(MAKE_DIRECTORY "${DEST}")
  file(COPY "${SOURCE}" DESTINATION "${DEST}")
endif()
