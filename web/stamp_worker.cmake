# Writes the page's service worker with the files it keeps and the version of the page: a digest
# of every file it caches, so that any change to the page or the vocabulary makes a new cache.
# cmake -DWORKER=sw.js -DOUT=folder/sw.js -DFOLDER=folder -DFILES="a;b" -P stamp_worker.cmake
set(digests "")
foreach(file IN LISTS FILES)
  file(SHA256 "${FOLDER}/${file}" digest)
  string(APPEND digests "${digest}")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 VM_PAGE_VERSION)
set(quoted "")
foreach(file IN LISTS FILES)
  list(APPEND quoted "\"${file}\"")
endforeach()
list(JOIN quoted ", " VM_PAGE_FILES)
configure_file("${WORKER}" "${OUT}" @ONLY)
