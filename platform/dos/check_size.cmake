# Run by the build after linking a DOS program: fails when FILE holds more
# than LIMIT bytes, else touches STAMP, so that a program grown past its
# limit fails every build until it is back under it.
file(SIZE "${FILE}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes, past its limit of ${LIMIT}")
endif()
file(TOUCH "${STAMP}")
