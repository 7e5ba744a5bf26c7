# Puts the site together (cmake -P): the page with the window's first paint in it, one style
# sheet, the program, and a service worker that knows every file and the site's version.

file(READ ${WINDOW_HTML} window)
file(READ ${PAGE}/index.html.in index)
string(REPLACE "@WINDOW_MARKUP@" "${window}" index "${index}")
file(WRITE ${SITE}/index.html "${index}")

file(READ ${PAGE}/style.css style)
file(READ ${WINDOW_CSS} placed)
file(WRITE ${SITE}/editor.css "${style}\n/* Where each control stands, from the layout. */\n${placed}")

file(READ ${PROGRAM_WASM} wasm)
file(READ ${PROGRAM} program)
file(WRITE ${SITE}/tolvane95-edit.js "${wasm}${program}")
file(COPY_FILE ${PAGE}/manifest.webmanifest ${SITE}/manifest.webmanifest ONLY_IF_DIFFERENT)
file(COPY_FILE ${ICON} ${SITE}/icon.svg ONLY_IF_DIFFERENT)

# The worker's cache is named after the site's contents, so that a new build replaces it.
set(files index.html editor.css tolvane95-edit.js manifest.webmanifest icon.svg icon-192.png
  icon-512.png)
set(contents "")
set(list "\"./\"")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND contents "${name}:${hash}\n")
  string(APPEND list ", \"${name}\"")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${PAGE}/sw.js.in worker)
string(REPLACE "@SITE_VERSION@" "${version}" worker "${worker}")
string(REPLACE "@SITE_FILES@" "${list}" worker "${worker}")
file(WRITE ${SITE}/sw.js "${worker}")
