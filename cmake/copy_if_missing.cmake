# Copies SRC to DST unless DST exists already.
if(NOT EXISTS "${DST}" AND EXISTS "${SRC}")
    file(COPY_FILE "${SRC}" "${DST}")
endif()
