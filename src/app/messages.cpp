#include "app/messages.h"

#include "platform/application.h"
#include "platform/cp932.h"

void ShowFileError(const char* utf8Text) {
  static const AnsiString kTitle = Sjis("エラー");
  Application->MessageBox(Sjis(utf8Text), kTitle, kMbIconExclamation);
}
