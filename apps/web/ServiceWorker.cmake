# cmake -DSITE=<folder> -DTEMPLATE=<sw.js.in> [-DINSTALL_ONLY=<a|b|...>] [-DON_DEMAND=<a|b|...>]
#   -P ServiceWorker.cmake
# writes SITE/sw.js, listing every file of the site (and the site's root address) with a version that is a
# digest of all their names and contents, so that any change to any file makes a new worker and a
# new cache. INSTALL_ONLY names files the page never asks for (the icons a phone's launcher takes
# while it installs the app, online): the worker leaves them out, so a first visit does not
# download them. ON_DEMAND names files only some screens ask for (the double set): listed apart,
# the worker keeps them only where a page fetched them.
file(GLOB files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
string(REPLACE "|" ";" install_only "${INSTALL_ONLY}")
string(REPLACE "|" ";" on_demand "${ON_DEMAND}")
list(SORT files)
set(listing "")
set(names "\"./\"")
set(on_demand_names "")
foreach(f IN LISTS files)
  if(IS_DIRECTORY ${SITE}/${f})
    continue()
  endif()
  file(SHA256 ${SITE}/${f} digest)
  string(APPEND listing "${f} ${digest}\n")
  list(FIND install_only ${f} at)
  list(FIND on_demand ${f} wanted)
  if(NOT wanted EQUAL -1)
    if(on_demand_names)
      string(APPEND on_demand_names ", ")
    endif()
    string(APPEND on_demand_names "\"${f}\"")
  elseif(at EQUAL -1)
    string(APPEND names ", \"${f}\"")
  endif()
endforeach()
string(SHA256 version "${listing}")
string(SUBSTRING ${version} 0 16 PP_SITE_VERSION)
set(PP_SITE_FILES "${names}")
set(PP_SITE_ON_DEMAND "${on_demand_names}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
