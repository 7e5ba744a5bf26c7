// Writes the window as the page first draws it (window_markup.h), for the build to put into the
// page: `web-render html` prints the markup, `web-render css` the style sheet that places it.
// Run under Node when the site is built.

#include <cstdio>
#include <cstring>

#include "form/editor_form.h"
#include "views/web/window_markup.h"
#include "widgets/application.h"

int main(int argc, char** argv) {
  const bool html = argc == 2 && std::strcmp(argv[1], "html") == 0;
  if (!html && !(argc == 2 && std::strcmp(argv[1], "css") == 0)) {
    std::fputs("usage: web-render html|css\n", stderr);
    return 2;
  }
  TApplication application;
  // A first start as the page makes it: no settings read, Small Font's size.
  EditorForm form(application, FormSettings::None);
  const WindowMarkup markup = RenderWindow(form);
  // Ended by a line feed: under Node the standard output passes on only whole lines.
  const std::string text = (html ? markup.html : markup.css) + "\n";
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}
