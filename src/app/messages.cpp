/*
 * Shows a file error in an exclamation box, with its UTF-8 text and its title converted to code
 * page 932.
 */
#include "app/messages.h"

#include "platform/application.h"
#include "platform/cp932.h"

void ShowFileError(TApplication& application, const char* utf8Text) {
  static const AnsiString kTitle = Sjis("エラー");
  application.MessageBox(Sjis(utf8Text), kTitle, kMbIconExclamation);
}
