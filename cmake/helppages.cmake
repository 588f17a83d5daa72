# The help pages of app/help with the examples of the platform they are built
# for: Windows paths and File Explorer in a Windows build, Linux paths and the
# file manager elsewhere. The pages hold @HELP_...@ where the two differ.
set(DEDEVURU_HELP_PAGES index.html main.html prefs.html codes.html help.css)

# Writes the pages into out_dir (at configure time, again whenever a page
# changes) and sets out_var to their paths there.
function(dedevuru_help_pages out_dir out_var)
  if(WIN32)
    set(HELP_FILE_MANAGER "File Explorer")
    set(HELP_SOURCE_MASK "C:\\Trips\\*.gz")
    set(HELP_TARGET_MASK "C:\\ROVA\\*.gps")
  else()
    set(HELP_FILE_MANAGER "the file manager")
    set(HELP_SOURCE_MASK "/home/me/trips/*.gz")
    set(HELP_TARGET_MASK "/home/me/rova/*.gps")
  endif()
  set(paths)
  foreach(page ${DEDEVURU_HELP_PAGES})
    configure_file(${DEDEVURU_SOURCE_ROOT}/app/help/${page} ${out_dir}/${page} @ONLY)
    list(APPEND paths ${out_dir}/${page})
  endforeach()
  set(${out_var} ${paths} PARENT_SCOPE)
endfunction()
